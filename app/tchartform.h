#pragma once
// The chart window (命盘). Its layout, captions and cells live in the Designer
// form chart_form.ui; this class fills the cells from one query's facts and
// holds the handlers: choosing a decade, saving a picture or a PDF, printing.

#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "velmora/facts.h"
#include "velmora/query.h"
#include "velmora/value.h"

class QButtonGroup;
class QLabel;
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
  // The query whose chart is shown next: the 流年, 流月 and 流日 are asked
  // with it. Without one (facts shown alone) they are not shown.
  void SetQuery(const velmora::QueryInput& input, const velmora::QueryOptions& options);
  // The query set last, if any.
  const std::optional<std::pair<velmora::QueryInput, velmora::QueryOptions>>& Query() const { return query_; }
  // The 流年 shown, and its 流月 (1 the 寅 month … 12; 0 none).
  int FlowYear() const;
  int FlowMonth() const { return flow_month_; }
  // Shows a year's 流月, and the days of one of them (0: the one today is
  // in for this year, else the first), as choosing them does.
  void ChooseFlow(int year, int month);
  // Shows the hours (流时) of the 流月's day `day` (1 the day of its 节) and
  // the relations with that day, as a click on its date does; 0 shows none.
  void ChooseFlowDay(int day);
  int FlowDay() const { return flow_day_; }

  // Replaces everything shown with one query's facts (QueryAnswer::facts,
  // with the chart); the chosen decade stays chosen when the new chart has
  // it. Facts that cannot be read (velmora::ReadFacts) leave the chart as it
  // was, with a heading that says so.
  void ShowFacts(const velmora::Value& facts);
  // Marks the pillars (year, month, day, hour) that a different birth time
  // within its uncertainty would change.
  void SetUncertainPillars(const QVector<bool>& four);
  // Shows a decade's years, as a click on it does; out of range or without
  // years, nothing.
  void ChooseDecade(int index);

  void Button_SavePngClick();
  void Button_SavePdfClick();
  void Button_PrintClick();
  void Button_SaveChartClick();  // asks the main window to save this chart's birth (命例)

 signals:
  void SaveChartRequested();

 private slots:
  void DecadeToggled(int index, bool checked);

 private:
  void ShowPillars(const velmora::Chart& chart);
  void ShowPalaces(const velmora::Chart& chart);
  void ShowLuck(const std::optional<velmora::Luck>& luck);
  void ShowYears(int decade);
  // Whether the chart has decade `index` and it has years.
  bool HasYears(int index) const;
  // Says when the birth lies within 15 minutes of a change of the pillars.
  void ShowNear(const QStringList& notes);
  // The 神煞 row and the relations (their lines as drawn), when the chart
  // has them.
  void ShowReadings(const velmora::Chart& chart, const QStringList& relation_lines);
  // Draws the chart area onto one page, as large as the page allows.
  bool PaintOnPage(QPagedPaintDevice& device);
  // A file name for the save dialogs, from the birth date: 命盘-1985-02-23-15时.
  QString SuggestedName(const QString& suffix) const;

  // The 流年 asked again with the query: its months and a month's days.
  void ShowFlow();
  void ShowFlowDays(const std::vector<velmora::FlowDay>& days);
  // The 流年 of an answer; none without a result.
  static std::optional<velmora::FlowFacts> FlowOf(const velmora::QueryAnswer& answer);

  std::unique_ptr<Ui::TChartForm> ui;
  std::optional<std::pair<velmora::QueryInput, velmora::QueryOptions>> query_;
  QButtonGroup* month_group_ = nullptr;
  QList<QLabel*> day_cells_;
  int flow_month_ = 0;
  int flow_day_ = 0;
  QList<QLabel*> hour_cells_;
  std::vector<velmora::Decade> decades_;
  int chosen_decade_ = -1;
  QString birth_name_;
  bool opened_ = false;
};
