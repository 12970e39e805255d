#pragma once
// The small dialog that names a chart before it is saved, and edits a saved
// chart's name, sex, tags and note. Its layout and captions live in the
// Designer form chart_dialog.ui.

#include <QDialog>
#include <QStringList>
#include <memory>

#include "velmora/chart_store.h"

namespace Ui {
class TChartDialog;
}

class TChartDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TChartDialog(QWidget* parent = nullptr);
  ~TChartDialog() override;

  // Shows the chart's name, sex, tags, note and birth.
  void SetChart(const velmora::SavedChart& chart);
  // The name, sex, tags and note as entered, into `chart`.
  void ReadInto(velmora::SavedChart& chart) const;

  // Tags as typed: separated by spaces, commas (, ，), 、 or semicolons,
  // each once, in order.
  static QStringList SplitTags(const QString& text);

 private slots:
  void NameChanged();  // OK only with a name

 private:
  std::unique_ptr<Ui::TChartDialog> ui;
};
