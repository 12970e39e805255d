/*
 * Shows a month of the almanac as a grid, and one chosen day's items and hours, all read from
 * velmora::Almanac. The constructor wires the buttons and calls Button_TodayClick. Every move goes
 * through ShowDay, which clamps the day into [first_, last_] and stores it in chosen_. FillMonth
 * then reads the whole month, fills the grid, sets first_cell_ and calls FillDay, which reads the
 * chosen day again with its lines. first_cell_ must be set by FillMonth before FillDay or
 * Grid_DaysClick turn cells into days. SetChoices replaces the request's choices and the range,
 * then redraws.
 */
#include "app/almanac_page.h"

#include <QHeaderView>
#include <QStringList>

#include "ui_almanac_page.h"
#include "velmora/facts.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A list as the lines write it: joined by 、, or 无 when empty.
QString ListText(const std::vector<std::string>& list) {
  QStringList items;
  for (const std::string& item : list) items << Text(item);
  // An empty list reads 无 rather than an empty string, so that 宜： and 忌： lines are never bare.
  return items.isEmpty() ? QStringLiteral("无") : items.join(QStringLiteral("、"));
}

// A grid cell's text: the day; its first festival or its solar term, else
// its lunar day (the month's name on its first day); a hint of 宜 or 忌.
QString CellText(const velmora::AlmanacDay& day) {
  const velmora::AlmanacLunar& lunar = day.lunar;
  const velmora::AlmanacItems& almanac = day.almanac;
  // A festival wins over the lunar date. On a lunar month's first day the month's name is shown
  // (with 闰 for a leap month) instead of the day's name.
  const QString lunar_day = !almanac.festivals.empty() ? Text(almanac.festivals[0].name)
                            : lunar.day == 1 ? (lunar.leap ? QStringLiteral("闰") : QString()) + Text(lunar.month_name)
                                             : Text(lunar.day_name);
  // With no 宜 items the hint falls back to 忌 and its first item; with neither, it is a bare 忌.
  const QString hint = !almanac.good.empty()
                           ? QStringLiteral("宜") + Text(almanac.good[0])
                           : QStringLiteral("忌") + (almanac.bad.empty() ? QString() : Text(almanac.bad[0]));
  return QStringList{QString::number(day.day), lunar_day, hint}.join(QLatin1Char('\n'));
}

// The cell's tip: the lunar date, every festival, 宜 and 忌 in full.
QString CellTip(const velmora::AlmanacDay& day) {
  const velmora::AlmanacLunar& lunar = day.lunar;
  const velmora::AlmanacItems& almanac = day.almanac;
  QStringList festivals;
  for (const velmora::AlmanacFestival& f : almanac.festivals) festivals << Text(f.name);
  // The tip's first line is the full lunar date, with the month marked 闰 when leap.
  QStringList lines{QStringLiteral("农历") + (lunar.leap ? QStringLiteral("闰") : QString()) + Text(lunar.month_name) +
                    Text(lunar.day_name)};
  if (!festivals.isEmpty()) lines << festivals.join(QStringLiteral("、"));
  lines << QStringLiteral("宜：") + ListText(almanac.good) << QStringLiteral("忌：") + ListText(almanac.bad);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

AlmanacPage::AlmanacPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TAlmanacPage>()) {
  ui->setupUi(this);
  // Day cells stretch both ways to fill the grid. Hour columns fit their text, with the last
  // column taking the rest.
  ui->Grid_Days->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ui->Grid_Days->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ui->Table_Hours->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ui->Table_Hours->horizontalHeader()->setStretchLastSection(true);
  connect(ui->Button_PrevYear, &QPushButton::clicked, this, &AlmanacPage::Button_PrevYearClick);
  connect(ui->Button_PrevMonth, &QPushButton::clicked, this, &AlmanacPage::Button_PrevMonthClick);
  connect(ui->Button_NextMonth, &QPushButton::clicked, this, &AlmanacPage::Button_NextMonthClick);
  connect(ui->Button_NextYear, &QPushButton::clicked, this, &AlmanacPage::Button_NextYearClick);
  connect(ui->Button_Today, &QPushButton::clicked, this, &AlmanacPage::Button_TodayClick);
  connect(ui->Grid_Days, &QTableWidget::cellClicked, this, &AlmanacPage::Grid_DaysClick);
  connect(ui->Button_BackToMonth, &QPushButton::clicked, this, &AlmanacPage::Button_BackToMonthClick);
  // Reads today's month into the grid. chosen_ is still invalid here, and ShowDay clamps today
  // into the default range.
  Button_TodayClick();
}

AlmanacPage::~AlmanacPage() = default;

velmora::AlmanacRequest AlmanacPage::Request(int year, int month) const {
  // The page's own year and month replace the choices'. Clearing day makes the request cover the
  // whole month.
  velmora::AlmanacRequest request = choices_;
  request.year = year;
  request.month = month;
  request.day.reset();
  return request;
}

void AlmanacPage::SetChoices(const velmora::AlmanacRequest& choices, bool wide_range) {
  choices_ = choices;
  first_ = wide_range ? QDate(1645, 1, 28) : QDate(1901, 1, 1);
  last_ = wide_range ? QDate(2200, 12, 31) : QDate(2050, 12, 31);
  // Redraws under the new choices. The chosen day is clamped into the new range, for example
  // 2100-05-01 becomes 2050-12-31 when the range narrows.
  ShowDay(chosen_);
}

void AlmanacPage::ShowDay(QDate day) {
  // An invalid date, as before the first ShowDay, falls to the range's first day.
  if (!day.isValid() || day < first_) day = first_;
  if (day > last_) day = last_;
  chosen_ = day;
  FillMonth();
}

void AlmanacPage::MoveBy(int months) {
  // Moving from the month's first avoids clamping twice. For example 2024-01-31 plus 1 gives
  // 2024-02-01, then min(31, 29) makes 2024-02-29; ShowDay still clamps the result into the range.
  const QDate first(chosen_.year(), chosen_.month(), 1);
  const QDate moved = first.addMonths(months);
  // The same day of the month, or the month's last when it is shorter.
  ShowDay(QDate(moved.year(), moved.month(), std::min(chosen_.day(), moved.daysInMonth())));
}

void AlmanacPage::Button_PrevYearClick() { MoveBy(-12); }
void AlmanacPage::Button_PrevMonthClick() { MoveBy(-1); }
void AlmanacPage::Button_NextMonthClick() { MoveBy(1); }
void AlmanacPage::Button_NextYearClick() { MoveBy(12); }
void AlmanacPage::Button_TodayClick() { ShowDay(QDate::currentDate()); }

void AlmanacPage::Grid_DaysClick(int row, int column) {
  // Turns a cell back into a day of the month. With first_cell_ 3, row 0 column 3 is day 1, and
  // row 1 column 0 is 7+0-3+1 = 5.
  const int day = row * 7 + column - first_cell_ + 1;
  // Blank cells before or after the month do nothing, and neither do days before first_
  // (1645-01-01 to 01-27 in the wide range), which have no reading.
  if (day < 1 || day > chosen_.daysInMonth() || QDate(chosen_.year(), chosen_.month(), day) < first_) return;
  chosen_ = QDate(chosen_.year(), chosen_.month(), day);
  FillDay();
  // Swaps the grid for the day page until 返回月历.
  ui->Stack_Almanac->setCurrentWidget(ui->Page_Day);
}

void AlmanacPage::Button_BackToMonthClick() { ui->Stack_Almanac->setCurrentWidget(ui->Page_Month); }

void AlmanacPage::FillMonth() {
  ui->Label_Month->setText(QStringLiteral("%1年%2月").arg(chosen_.year()).arg(chosen_.month()));
  ui->Button_PrevYear->setEnabled(chosen_.year() > first_.year());
  // Enabled while a month back stays within first_'s month. For example 1645-02-10 gives
  // 1645-01-10, which is allowed, and ShowDay then lifts it to 1645-01-28.
  ui->Button_PrevMonth->setEnabled(chosen_.addMonths(-1) >= QDate(first_.year(), first_.month(), 1));
  // From 2050-12-05 a month forward is 2051-01-05, past last_, so the button is disabled.
  ui->Button_NextMonth->setEnabled(chosen_.addMonths(1) <= last_);
  ui->Button_NextYear->setEnabled(chosen_.year() < last_.year());
  const velmora::AlmanacAnswer answer =
      velmora::Almanac(Request(chosen_.year(), chosen_.month()), {.lines = false, .facts = true});
  ui->Grid_Days->clearContents();
  // QDate's dayOfWeek is 1 for Monday through 7 for Sunday, so % 7 puts Sunday in column 0. A
  // month starting on a Wednesday starts at cell 3.
  first_cell_ = QDate(chosen_.year(), chosen_.month(), 1).dayOfWeek() % 7;  // 日 first
  // As many weeks as the month spans, so that each has room for its three lines.
  ui->Grid_Days->setRowCount((first_cell_ + chosen_.daysInMonth() + 6) / 7);
  const std::vector<velmora::AlmanacDay> days = velmora::ReadAlmanacDays(answer.days);
  // The answer begins at the range's first day in its month (1645-01-28).
  const int skipped = days.empty() ? 0 : days[0].day - 1;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const int cell = first_cell_ + skipped + int(i);
    auto* item = new QTableWidgetItem(CellText(days[i]));
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(CellTip(days[i]));
    ui->Grid_Days->setItem(cell / 7, cell % 7, item);
  }
  // FillDay runs after the grid is filled, so that its setCurrentCell selects a filled item.
  FillDay();
}

void AlmanacPage::FillDay() {
  // Uses the first_cell_ that FillMonth just set, so it is only right for chosen_'s current month.
  const int cell = first_cell_ + chosen_.day() - 1;
  ui->Grid_Days->setCurrentCell(cell / 7, cell % 7);
  velmora::AlmanacRequest request = Request(chosen_.year(), chosen_.month());
  // Setting the day narrows the request to that one day, this time asking for its lines too.
  request.day = chosen_.day();
  const velmora::AlmanacAnswer answer = velmora::Almanac(request, {.lines = true, .facts = true});
  // The day's items: its lines but the twelve hours' before the last one,
  // which the table shows.
  QStringList lines;
  for (std::size_t i = 0; i < answer.lines.size(); ++i) {
    // Keeps every line except the twelve before the last one. With 20 lines it keeps 0 to 6 and
    // 19, dropping 7 to 18; with 13 or fewer lines only the last survives.
    if (i + 13 < answer.lines.size() || i + 1 == answer.lines.size()) lines << QString::fromStdString(answer.lines[i]);
  }
  // A failed reading shows the answer's message in place of the items.
  ui->Text_Day->setPlainText(answer.HasResult() ? lines.join(QLatin1Char('\n'))
                                                : QString::fromStdString(answer.message));
  ui->Table_Hours->clearContents();
  const std::vector<velmora::AlmanacDay> days = velmora::ReadAlmanacDays(answer.days);
  // With no day returned, the hour table is left cleared.
  if (days.empty()) return;
  const std::vector<velmora::AlmanacHour>& hours = days[0].almanac.hours;
  for (std::size_t h = 0; h < hours.size(); ++h) {
    const velmora::AlmanacHour& hour = hours[h];
    const velmora::AlmanacClash& clash = hour.clash;
    // Five columns per hour: branch and pillar, the god with its kind, the clash with its pillar
    // and 煞, then 宜 and 忌.
    const QStringList cells{Text(hour.branch) + QStringLiteral("时 ") + Text(hour.pillar),
                            Text(hour.god.name) + QStringLiteral("（") + Text(hour.god.kind) + QStringLiteral("）"),
                            QStringLiteral("冲") + Text(clash.animal) + QStringLiteral("（") + Text(clash.pillar) +
                                QStringLiteral("）煞") + Text(clash.sha),
                            ListText(hour.good), ListText(hour.bad)};
    for (int c = 0; c < cells.size(); ++c) ui->Table_Hours->setItem(int(h), c, new QTableWidgetItem(cells[c]));
  }
}
