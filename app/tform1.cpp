#include "app/tform1.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTimeZone>
#include <QUrl>

#include "app/clock_text.h"
#include "app/query_form.h"
#include "app/tchartform.h"
#include "app/tfindform.h"
#include "app/web_links.h"
#include "query/input_lists.h"
#include "query/places.h"
#include "query/query_action.h"
#include "query/script_lists.h"
#include "ui_form1.h"
#include "velmora/facts.h"

QString SoftCode;
QString SoftName;

namespace {

// A message echoes the year as typed, and the year box takes any length: a
// long year is shown by its first characters, an ellipsis and its length, so
// the box stays small and lays out at once.
constexpr qsizetype kLongestEcho = 40;
constexpr qsizetype kEchoShownPart = 24;

QString ShortenEcho(QString message, const QString& year) {
  if (year.size() <= kLongestEcho) return message;
  return message.replace(year, year.left(kEchoShownPart) + QStringLiteral("…（共%1个字符）").arg(year.size()));
}

QStringList Items(velmora::InputList list) {
  QStringList items;
  for (int value = list.first; value <= list.last; ++value) items << QString::number(value);
  return items;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  // The lists offer the core's input lists, the first item chosen.
  ui->ComboBox_M->addItems(Items(velmora::kMonthList));
  ui->ComboBox_D->addItems(Items(velmora::kDayList));
  ui->ComboBox_T->addItems(Items(velmora::kHourList));
  // System menu and minimise only; the form fixes the size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The page control's tabs come between the update button and the year box,
  // as the form's other tab stops; a form cannot name the tab bar itself.
  if (auto* tabs = ui->PageControl1->findChild<QTabBar*>()) {
    QWidget::setTabOrder(ui->Button2, tabs);
    QWidget::setTabOrder(tabs, ui->Edit_Y);
  }
  // The clocks and the birthplaces come from the core's lists, after the
  // form's first clock, the time as entered; the last place takes a
  // longitude typed by hand.
  for (const velmora::ClockChoice& clock : velmora::ClockChoices()) {
    ui->ComboBox_Clock->addItem(QString::fromStdU16String(clock.choice), QString::fromStdU16String(clock.name));
  }
  // The first clock says what the query does with the time as entered: it
  // reads it as it is, or, once an option reads an instant, converts it on
  // Beijing time with daylight saving taken off; relabelled as options change.
  const auto relabel_entered_clock = [this] {
    velmora::QueryOptions options = ReadOptions().value_or(velmora::QueryOptions{});
    if (ui->CheckBox_TrueSolar->isChecked() && !options.birthplace) options.birthplace = velmora::Birthplace{};
    ui->ComboBox_Clock->setItemText(0, velmora::chart::EnteredClockChoice(options));
  };
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{ui->RadioButton_NL, ui->RadioButton_SolarTerms,
                                                                         ui->CheckBox_TrueSolar}) {
    connect(button, &QAbstractButton::toggled, this, relabel_entered_clock);
  }
  connect(ui->ComboBox_Zi, &QComboBox::currentIndexChanged, this, relabel_entered_clock);
  connect(ui->SpinBox_Uncertainty, &QSpinBox::valueChanged, this, relabel_entered_clock);
  const std::vector<velmora::Place>& places = velmora::Places();
  for (std::size_t i = 0; i < places.size(); ++i)
    ui->ComboBox_Place->addItem(QString::fromStdU16String(places[i].name), int(i));
  ui->ComboBox_Place->addItem(QStringLiteral("手动输入经度"), -1);
  FillOptionLists(*ui);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  ConnectLibrary();
  ConnectAlmanac();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  SoftCode = QStringLiteral("Tarquil");
  SoftName = QStringLiteral("Velmora");
  setWindowTitle(SoftName + ui->Edit_SoftVer->text());
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabSheet1), SoftName);
}

void TForm1::Button1Click() { close(); }

void TForm1::Button3Click() {
  const velmora::QueryInput input = ReadInput();
  // Emptied first, so a failed query never leaves the previous result.
  ui->Memo2->clear();
  ui->Label_DstNote->hide();
  const std::optional<velmora::QueryOptions> options = ReadOptions();
  if (!options) return SayBadLongitude();
  const velmora::QueryAnswer answer = velmora::Ask(input, *options);
  QStringList lines;
  for (const std::string& line : answer.lines) lines << QString::fromStdString(line);
  ui->Memo2->appendPlainText(lines.join(u'\n'));
  if (answer.lines.empty()) return SayNoResult(answer);
  ui->Label_DstNote->setVisible(ReadsDaylightSavingTime(input, *options));
  // An open chart follows the queries.
  if (chart_form_ && chart_form_->isVisible()) ShowChart(input);
}

// The chart of the inputs, in its own window.
void TForm1::Button_ChartClick() {
  if (!chart_form_) {
    chart_form_ = std::make_unique<TChartForm>();
    connect(chart_form_.get(), &TChartForm::SaveChartRequested, this, &TForm1::SaveShownChart);
  }
  if (!ShowChart(ReadInput())) return;
  chart_form_->show();
  chart_form_->raise();
  chart_form_->activateWindow();
}

// The reverse lookup, in its own window, with the options page's 子
// convention, clock and birthplace.
void TForm1::Button_FindClick() {
  const std::optional<velmora::QueryOptions> options = ReadOptions();
  if (!options) return SayBadLongitude();
  if (!find_form_) {
    find_form_ = std::make_unique<TFindForm>();
    connect(find_form_.get(), &TFindForm::IntervalChosen, this, &TForm1::FindIntervalChosen);
  }
  find_form_->SetOptions(*options);
  find_form_->ShowQuery(ReadInput(), *options);
  find_form_->show();
  find_form_->raise();
  find_form_->activateWindow();
}

void TForm1::FindIntervalChosen(const QString& from) {
  // Read as a clock's reading, with no zone of the machine's in it.
  QDateTime start(QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd")),
                  QTime::fromString(from.mid(11), QStringLiteral("HH:mm:ss")), QTimeZone::utc());
  if (!start.isValid()) return;
  // The first whole minute in the interval.
  if (const int seconds = start.time().second()) start = start.addSecs(60 - seconds);
  ui->RadioButton_GL->setChecked(true);
  RadioButton_NLClick();
  ui->RadioButton_SolarTerms->setChecked(true);
  ui->Edit_Y->setText(QString::number(start.date().year()));
  ui->ComboBox_M->setCurrentIndex(start.date().month() - velmora::kMonthList.first);
  ui->ComboBox_D->setCurrentIndex(start.date().day() - velmora::kDayList.first);
  ui->ComboBox_T->setCurrentIndex(start.time().hour() - velmora::kHourList.first);
  ui->SpinBox_Minute->setValue(start.time().minute());
  ui->PageControl1->setCurrentWidget(ui->TabSheet1);
  Button3Click();
  if (!ui->Memo2->toPlainText().isEmpty()) Button_ChartClick();
}

// The inputs as the first page shows them. In lunar mode the month list
// names the months (正 … 腊); the query takes their numbers.
velmora::QueryInput TForm1::ReadInput() const {
  const QString month = ui->RadioButton_NL->isChecked()
                            ? QString::number(velmora::kMonthList.first + ui->ComboBox_M->currentIndex())
                            : ui->ComboBox_M->currentText();
  return {ui->Edit_Y->text().toStdU16String(), month.toStdU16String(), ui->ComboBox_D->currentText().toStdU16String(),
          ui->ComboBox_T->currentText().toStdU16String()};
}

// Queries the chart of `input` with the options and the sex chosen, and
// shows it; false, having said why, when there is none.
bool TForm1::ShowChart(const velmora::QueryInput& input) {
  // With the sex and the 神煞 set chosen for the chart.
  std::optional<velmora::QueryOptions> options = ReadOptionControls(*ui, true);
  if (!options) {
    SayBadLongitude();
    return false;
  }
  options->chart = true;
  // The window shows the relations too.
  options->relations = true;
  const velmora::QueryAnswer answer = velmora::Ask(input, *options, true);
  if (!answer.HasResult()) {
    SayNoResult(answer);
    return false;
  }
  chart_form_->SetQuery(input, *options);
  chart_form_->ShowFacts(answer.facts);
  shown_chart_.emplace(input, *options);
  return true;
}

// Whether the query read the time as entered on a date and hour inside a
// daylight-saving period: the same time as Beijing time has daylight saving
// taken off.
bool TForm1::ReadsDaylightSavingTime(const velmora::QueryInput& input, const velmora::QueryOptions& options) const {
  if (velmora::ClockRead(options)) return false;
  velmora::QueryOptions beijing = options;
  beijing.clock = velmora::Clock::kBeijing;
  const velmora::QueryAnswer answer = velmora::Ask(input, beijing, true);
  if (!answer.HasResult()) return false;
  const velmora::Facts facts = velmora::ReadFacts(answer.facts);
  return facts.basis && facts.basis->daylight_saving_removed;
}

// The note's offer taken: the same query by Beijing time.
void TForm1::Label_DstNoteClick() {
  ui->ComboBox_Clock->setCurrentIndex(
      ui->ComboBox_Clock->findData(QString::fromUtf8(velmora::NameOf(velmora::Clock::kBeijing))));
  Button3Click();
}

// Says why a query gave no result.
void TForm1::SayNoResult(const velmora::QueryAnswer& answer) {
  const std::string& reason = answer.message.empty() ? std::string(velmora::kNoResultMessage) : answer.message;
  QMessageBox::warning(this, SoftName, ShortenEcho(QString::fromStdString(reason), ui->Edit_Y->text()));
}

void TForm1::SayBadLongitude() {
  ui->Memo2->clear();
  QMessageBox::warning(this, SoftName, QString::fromStdU16String(std::u16string(velmora::kBadLongitude)));
}

// The options page, read as one value; its defaults give the plain query.
// None when the longitude typed by hand is not one.
std::optional<velmora::QueryOptions> TForm1::ReadOptions() const { return ReadOptionControls(*ui, false); }

// Lunar input: the caption says so, the month list names the lunar months
// as people call them (正 … 冬, 腊) and the day list ends at 30; Gregorian
// input brings the numbers back. The chosen positions stay where they can.
void TForm1::RadioButton_NLClick() {
  const bool lunar = ui->RadioButton_NL->isChecked();
  ui->CheckBox_Leap->setEnabled(lunar);
  ui->GroupBox1->setTitle(lunar ? QStringLiteral("输入出生的农历时间：") : QStringLiteral("输入出生的公历时间："));
  const std::vector<velmora::LunarMonthName>& names = velmora::LunarMonthNames();
  for (int i = 0; i < ui->ComboBox_M->count(); ++i) {
    ui->ComboBox_M->setItemText(i, lunar && i < int(names.size()) ? QString::fromStdU16String(names[i].called)
                                                                  : QString::number(velmora::kMonthList.first + i));
  }
  const velmora::InputList days = lunar ? velmora::kLunarDayList : velmora::kDayList;
  while (ui->ComboBox_D->count() > days.last - days.first + 1) ui->ComboBox_D->removeItem(ui->ComboBox_D->count() - 1);
  while (ui->ComboBox_D->count() < days.last - days.first + 1) {
    ui->ComboBox_D->addItem(QString::number(days.first + ui->ComboBox_D->count()));
  }
}

// The place list and the longitude box work only with true solar time on; the
// longitude box only for a longitude typed by hand.
void TForm1::CheckBox_TrueSolarClick() {
  const bool on = ui->CheckBox_TrueSolar->isChecked();
  ui->ComboBox_Place->setEnabled(on);
  ui->Edit_Longitude->setEnabled(on && ui->ComboBox_Place->currentData().toInt() < 0);
}

void TForm1::Button2Click() { OpenPage(UpdatePageUrl); }
void TForm1::Button4Click() { OpenPage(CalendarPageUrl); }
void TForm1::Button5Click() { OpenPage(NamePageUrl); }

// Opens the page in the user's browser; when none takes it, says so and
// gives the address to open by hand.
void TForm1::OpenPage(const QString& address_setting) {
  const QUrl address(address_setting + SoftCode + ui->Edit_SoftVer->text());
  if (QDesktopServices::openUrl(address)) return;
  QMessageBox::information(
      this, SoftName, QStringLiteral("没有找到可以打开网页的浏览器。请在浏览器中打开：\n%1").arg(address.toString()));
}
