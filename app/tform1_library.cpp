// The main window's part in the chart library (命例): saving the query or
// the chart window's birth, opening a saved chart, and the options page
// remembered between runs.

#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>

#include "app/library_page.h"
#include "app/query_form.h"
#include "app/tchartform.h"
#include "app/tform1.h"
#include "ui_form1.h"
#include "velmora/library_glue.h"

void TForm1::ConnectLibrary() { connect(ui->LibraryPage1, &LibraryPage::OpenRequested, this, &TForm1::OpenSavedChart); }

// The settings file beside the library's folder name:
// ~/.config/velmora/velmora.conf ($XDG_CONFIG_HOME honoured by Qt).
void TForm1::RestoreOptions() {
  const QSettings settings(QStringLiteral("velmora"), QStringLiteral("velmora"));
  RestoreOptionControls(*ui, settings);
}

void TForm1::KeepOptions() const {
  QSettings settings(QStringLiteral("velmora"), QStringLiteral("velmora"));
  KeepOptionControls(*ui, settings);
}

// The query as the first page and the options page give it, with the sex
// chosen for the luck.
void TForm1::Button_SaveChartClick() {
  std::optional<velmora::QueryOptions> options = ReadOptions();
  if (!options) return SayBadLongitude();
  if (ui->RadioButton_Male->isChecked()) options->sex = velmora::Sex::kMale;
  if (ui->RadioButton_Female->isChecked()) options->sex = velmora::Sex::kFemale;
  SaveChart(ReadInput(), *options);
}

// The birth the chart window shows, with its options and sex.
void TForm1::SaveShownChart() {
  if (shown_chart_) SaveChart(shown_chart_->first, shown_chart_->second);
}

// Saves a birth the calendar answers, asking for its name first.
void TForm1::SaveChart(const velmora::QueryInput& input, const velmora::QueryOptions& options) {
  velmora::QueryOptions asked = options;
  asked.sex.reset();  // the person's, kept beside the birth; the query takes it only with the chart
  if (options.chart) asked.sex = options.sex;
  const velmora::QueryAnswer answer = velmora::Ask(input, asked);
  if (!answer.HasResult()) return SayNoResult(answer);
  const velmora::Result<velmora::BirthEntry> birth = velmora::BirthEntryOf(input, options);
  if (!birth) {
    QMessageBox::warning(this, SoftName, QString::fromStdString(birth.error().message));
    return;
  }
  if (const std::optional<std::int64_t> id = ui->LibraryPage1->SaveNew(*birth, options.sex)) {
    ui->StatusBar1->showMessage(QStringLiteral("已保存命例 %1").arg(*id), 5000);
  }
}

// Fills the query and the options with the chart's, answers it and shows
// its chart.
void TForm1::OpenSavedChart(const velmora::SavedChart& chart) {
  const velmora::Result<velmora::SavedQuery> query = velmora::QueryOf(chart.birth, chart.sex);
  if (!query) {
    QMessageBox::warning(this, SoftName, QString::fromStdString(query.error().message));
    return;
  }
  FillQueryControls(*ui, *query, chart.sex);
  ui->PageControl1->setCurrentWidget(ui->TabSheet1);
  Button3Click();
  if (ui->Memo2->toPlainText().isEmpty()) return;  // no answer: the query has said why
  Button_ChartClick();
}
