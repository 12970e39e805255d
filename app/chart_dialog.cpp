/*
 * Edits a velmora::SavedChart through the form. SetChart copies the chart into the widgets,
 * showing its birth read-only. ReadInto writes back only the name, sex, tags and note, leaving the
 * birth and id as they were. The OK button follows the name through NameChanged.
 */
#include "app/chart_dialog.h"

#include <QPushButton>
#include <QRegularExpression>

#include "ui_chart_dialog.h"
#include "velmora/library_glue.h"

TChartDialog::TChartDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TChartDialog>()) {
  ui->setupUi(this);
  connect(ui->Edit_Name, &QLineEdit::textChanged, this, &TChartDialog::NameChanged);
  // Run once at start so that OK begins disabled when the name is empty.
  NameChanged();
}

TChartDialog::~TChartDialog() = default;

void TChartDialog::SetChart(const velmora::SavedChart& chart) {
  ui->Edit_Name->setText(QString::fromStdString(chart.name));
  ui->RadioButton_Male->setChecked(chart.sex == velmora::Sex::kMale);
  ui->RadioButton_Female->setChecked(chart.sex == velmora::Sex::kFemale);
  // A chart with no sex checks the third button.
  ui->RadioButton_NoSex->setChecked(!chart.sex);
  QStringList tags;
  for (const std::string& tag : chart.tags) tags << QString::fromStdString(tag);
  ui->Edit_Tags->setText(tags.join(u' '));
  ui->Memo_Note->setPlainText(QString::fromStdString(chart.note));
  ui->Label_Birth->setText(QString::fromStdString(velmora::BirthText(chart.birth)));
}

void TChartDialog::ReadInto(velmora::SavedChart& chart) const {
  chart.name = ui->Edit_Name->text().trimmed().toStdString();
  // Cleared first so that the third button leaves sex empty.
  chart.sex.reset();
  if (ui->RadioButton_Male->isChecked()) chart.sex = velmora::Sex::kMale;
  if (ui->RadioButton_Female->isChecked()) chart.sex = velmora::Sex::kFemale;
  chart.tags.clear();
  for (const QString& tag : SplitTags(ui->Edit_Tags->text())) chart.tags.push_back(tag.toStdString());
  chart.note = ui->Memo_Note->toPlainText().toStdString();
}

QStringList TChartDialog::SplitTags(const QString& text) {
  // Runs of separators split once each. For example "甲，乙  甲;丙" gives 甲, 乙, 丙; a repeated tag keeps
  // its first place.
  static const QRegularExpression kSeparators(QStringLiteral("[\\s,，、;；]+"));
  QStringList tags;
  for (const QString& tag : text.split(kSeparators, Qt::SkipEmptyParts)) {
    // Duplicates are matched exactly, so tags that differ only in letter case are both kept.
    if (!tags.contains(tag)) tags << tag;
  }
  return tags;
}

void TChartDialog::NameChanged() {
  ui->ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui->Edit_Name->text().trimmed().isEmpty());
}
