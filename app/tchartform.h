#pragma once
// The chart window (命盘). Its layout, captions and cells live in the Designer
// form chart_form.ui; this class fills the cells from one query's facts and
// holds the handlers: choosing a decade, saving a picture or a PDF, printing.

#include <QVector>
#include <QWidget>
#include <memory>

#include "velmora/value.h"

class QPagedPaintDevice;

namespace Ui {
class TChartForm;
}

class TChartForm : public QWidget {
  Q_OBJECT

 public:
  explicit TChartForm(QWidget* parent = nullptr);
  ~TChartForm() override;

  // The chart area as a PNG at the screen's device pixel ratio, or as a PDF
  // page; false when the file cannot be written. No dialog either way.
  bool SavePng(const QString& path);
  bool SavePdf(const QString& path);

  // The decade whose years are shown, -1 when the chart has no luck.
  int ChosenDecade() const;

  // The whole chart with nothing scrolled away, the buttons below it: the
  // size the window opens at, as far as the screen allows. Show the facts
  // before the window first opens, so that it opens at their size.
  QSize sizeHint() const override;
  void setVisible(bool visible) override;

 public slots:
  // Replaces everything shown with one query's facts; the chosen decade stays
  // chosen when the new chart has it. Marks of uncertain pillars are cleared.
  void ShowFacts(const velmora::Value& facts);
  // Marks the pillars (year, month, day, hour) that a different birth time
  // within its uncertainty would change.
  void SetUncertainPillars(const QVector<bool>& four);
  // Shows a decade's years, as a click on it does; out of range, nothing.
  void ChooseDecade(int index);

  void Button_SavePngClick();
  void Button_SavePdfClick();
  void Button_PrintClick();

 private slots:
  void DecadeToggled(int index, bool checked);

 private:
  void ShowPillars(const velmora::Value& pillars);
  void ShowPalaces(const velmora::Value& chart);
  void ShowLuck(const velmora::Value& luck);
  void ShowYears(int decade);
  // Says when the birth lies within 15 minutes of a change of the pillars.
  void ShowNear(const velmora::Value& changes);
  // The 神煞 row and the relations, when the chart has them.
  void ShowReadings(const velmora::Value& chart);
  // Draws the chart area onto one page, as large as the page allows.
  bool PaintOnPage(QPagedPaintDevice& device);
  // A file name for the save dialogs, from the birth date: 命盘-1985-02-23-15时.
  QString SuggestedName(const QString& suffix) const;

  std::unique_ptr<Ui::TChartForm> ui;
  velmora::Value::List decades_;
  int chosen_decade_ = -1;
  QString birth_name_;
  bool opened_ = false;
};
