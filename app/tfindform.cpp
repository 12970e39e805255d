#include "app/tfindform.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>
#include <QStandardItemModel>

#include "query/script_lists.h"
#include "ui_find_form.h"
#include "velmora/facts.h"
#include "velmora/query.h"

namespace {

// Enables item `index` of a list, or disables it and greys it out with a
// tooltip that says why and what to pick first. The grey is the item's own
// colour, as the window's style sheet colours all items of a list alike.
void SetItemEnabled(QComboBox* list, int index, bool enabled, const QString& why) {
  auto* model = qobject_cast<QStandardItemModel*>(list->model());
  QStandardItem* item = model ? model->item(index) : nullptr;
  if (!item) return;
  item->setEnabled(enabled);
  item->setData(enabled ? QVariant() : QVariant(QBrush(QColor(0x80, 0x80, 0x80))), Qt::ForegroundRole);
  item->setToolTip(enabled ? QString() : why);
}

// The calendar's reason after its first colon: "甲为阳干，丑为阴支；…".
QString Explanation(const QString& refusal) {
  const qsizetype colon = refusal.indexOf(u'：');
  return colon < 0 ? refusal : refusal.mid(colon + 1);
}

}  // namespace

TFindForm::TFindForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFindForm>()) {
  ui->setupUi(this);
  // A window of its own also when the main window owns it.
  setWindowFlag(Qt::Window);
  stems_[0] = ui->ComboBox_YearStem;
  stems_[1] = ui->ComboBox_MonthStem;
  stems_[2] = ui->ComboBox_DayStem;
  stems_[3] = ui->ComboBox_HourStem;
  branches_[0] = ui->ComboBox_YearBranch;
  branches_[1] = ui->ComboBox_MonthBranch;
  branches_[2] = ui->ComboBox_DayBranch;
  branches_[3] = ui->ComboBox_HourBranch;
  // The stems and branches as the calendar lists them.
  const velmora::Elements& elements = velmora::StemAndBranchElements();
  for (int i = 0; i < 4; ++i) {
    for (const char16_t stem : elements.stems) stems_[i]->addItem(QString(QChar(stem)));
    for (const char16_t branch : elements.branches) branches_[i]->addItem(QString(QChar(branch)));
    connect(stems_[i], &QComboBox::currentIndexChanged, this, &TFindForm::OfferChoices);
    connect(branches_[i], &QComboBox::currentIndexChanged, this, &TFindForm::OfferChoices);
  }
  connect(ui->CheckBox_Hour, &QCheckBox::toggled, this, [this](bool on) {
    stems_[3]->setEnabled(on);
    branches_[3]->setEnabled(on);
    OfferChoices();
  });
  connect(ui->Button_Find, &QPushButton::clicked, this, &TFindForm::Button_FindClick);
  connect(ui->Button_Use, &QPushButton::clicked, this, &TFindForm::Button_UseClick);
  connect(ui->List_Intervals, &QListWidget::currentRowChanged, this,
          [this](int row) { ui->Button_Use->setEnabled(row >= 0); });
  connect(ui->List_Intervals, &QListWidget::itemActivated, this, &TFindForm::Button_UseClick);
  SetPillars(QStringLiteral("甲子 丙寅 甲子 甲子"));
}

TFindForm::~TFindForm() = default;

void TFindForm::SetOptions(const velmora::QueryOptions& options) {
  options_ = velmora::QueryOptions{};
  options_.zi = options.zi;
  options_.clock = options.clock;
  options_.birthplace = options.birthplace;
  // The years searched: those of the range chosen on the options page.
  if (!options.wide_range) {
    options_.find_from = 1901;
    options_.find_to = 2050;
  }
  ClearIntervals();
  OfferChoices();
}

void TFindForm::ShowQuery(const velmora::QueryInput& input, const velmora::QueryOptions& options) {
  velmora::QueryOptions by_terms = options;
  by_terms.convention = velmora::PillarConvention::kSolarTerms;
  const velmora::QueryAnswer answer = velmora::Ask(input, by_terms, true);
  if (!answer.HasResult()) return;
  QStringList pillars;
  try {
    for (const velmora::Pillar& pillar : velmora::ReadFacts(answer.facts).pillars)
      pillars << QString::fromStdString(pillar.Text());
  } catch (const velmora::FactsError& error) {
    qWarning("the query's pillars cannot be read: %s", error.what());
    return;
  }
  SetPillars(pillars.join(u' '));
}

QString TFindForm::Pillars() const {
  QStringList pillars;
  for (int i = 0; i < (ui->CheckBox_Hour->isChecked() ? 4 : 3); ++i) {
    pillars << stems_[i]->currentText() + branches_[i]->currentText();
  }
  return pillars.join(u' ');
}

void TFindForm::SetPillars(const QString& pillars) {
  const QStringList names = pillars.split(u' ', Qt::SkipEmptyParts);
  offering_ = true;
  for (int i = 0; i < 4 && i < names.size(); ++i) {
    if (names[i].size() != 2) continue;
    if (const int s = stems_[i]->findText(names[i].left(1)); s >= 0) stems_[i]->setCurrentIndex(s);
    if (const int b = branches_[i]->findText(names[i].right(1)); b >= 0) branches_[i]->setCurrentIndex(b);
  }
  offering_ = false;
  ui->CheckBox_Hour->setChecked(names.size() != 3);
  OfferChoices();
}

QString TFindForm::Refusal(const QString& pillars) const {
  return QString::fromStdString(velmora::FindBirths(pillars.toStdU16String(), options_).refused);
}

// What can stand together is the calendar's to say. The year and day
// pillars take any stem, and offer the branches of its polarity; the month
// and hour pillars take any branch, and offer the stems that follow the
// year's (五虎遁) or the day's (五鼠遁). Each is tried in pillars that are
// otherwise possible (甲子年丙寅月, a 甲子 day).
void TFindForm::OfferChoices() {
  if (offering_) return;
  ClearIntervals();
  const QString never = QStringLiteral("不成干支");
  const QString year0 = QStringLiteral("甲子 丙寅 ");
  for (const int i : {0, 2}) {
    const QString stem = stems_[i]->currentText();
    const QString stem_list = i == 0 ? QStringLiteral("年干") : QStringLiteral("日干");
    for (int b = 0; b < branches_[i]->count(); ++b) {
      const QString refusal = Refusal(year0 + stem + branches_[i]->itemText(b));
      SetItemEnabled(branches_[i], b, !refusal.contains(never),
                     QStringLiteral("%1“%2”配不上%3：%4要选它，先改选%1。")
                         .arg(stem_list, stem, branches_[i]->itemText(b), Explanation(refusal)));
    }
  }
  const QString year = stems_[0]->currentText() + branches_[0]->currentText();
  const QString day = stems_[2]->currentText() + branches_[2]->currentText();
  const bool year_possible = !Refusal(year + QStringLiteral(" 丙寅 甲子")).contains(never);
  const bool day_possible = !Refusal(year0 + day).contains(never);
  for (int s = 0; s < stems_[1]->count(); ++s) {
    const QString month = stems_[1]->itemText(s) + branches_[1]->currentText();
    const QString refusal = year_possible ? Refusal(year + ' ' + month + QStringLiteral(" 甲子")) : QString();
    SetItemEnabled(stems_[1], s, refusal.isEmpty(), refusal + QStringLiteral("要选它，先改选年柱或月支。"));
  }
  for (int s = 0; s < stems_[3]->count(); ++s) {
    const QString hour = stems_[3]->itemText(s) + branches_[3]->currentText();
    const QString refusal = day_possible ? Refusal(year0 + day + ' ' + hour) : QString();
    SetItemEnabled(stems_[3], s, refusal.isEmpty(), refusal + QStringLiteral("要选它，先改选日柱或时支。"));
  }
  const QString rule = Refusal(Pillars());
  ui->Label_Rule->setText(rule);
  ui->Button_Find->setEnabled(rule.isEmpty());
}

void TFindForm::ClearIntervals() {
  ui->List_Intervals->clear();
  ui->Label_Summary->clear();
  ui->Button_Use->setEnabled(false);
}

void TFindForm::Button_FindClick() {
  ClearIntervals();
  const velmora::FindAnswer answer = velmora::FindBirths(Pillars().toStdU16String(), options_);
  if (!answer.HasResult()) {
    ui->Label_Rule->setText(QString::fromStdString(!answer.refused.empty()   ? answer.refused
                                                   : !answer.message.empty() ? answer.message
                                                                             : std::string(velmora::kNoResultMessage)));
    return;
  }
  // The lines: what was asked, one per interval, and the sum.
  const std::vector<velmora::FoundInterval> intervals = velmora::ReadFindFacts(answer.facts).intervals;
  if (!answer.lines.empty()) ui->Label_Asked->setText(QString::fromStdString(answer.lines.front()));
  for (std::size_t i = 0; i < intervals.size() && i + 1 < answer.lines.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(answer.lines[i + 1]), ui->List_Intervals);
    item->setData(Qt::UserRole, QString::fromStdString(intervals[i].from));
  }
  if (answer.lines.size() > 1) ui->Label_Summary->setText(QString::fromStdString(answer.lines.back()));
  if (ui->List_Intervals->count() > 0) ui->List_Intervals->setCurrentRow(0);
}

void TFindForm::Button_UseClick() {
  if (const QListWidgetItem* item = ui->List_Intervals->currentItem()) {
    emit IntervalChosen(item->data(Qt::UserRole).toString());
  }
}
