#include "app/tchartform.h"

#include <QButtonGroup>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>

#include "app/chart_text.h"
#include "app/rich_button.h"
#include "query/window_texts.h"
#include "ui_chart_form.h"

using namespace velmora::chart;

namespace {

// The form names the pillar cells column_row: YearPillar_Stem, HourPillar_Void…
const QString kColumns[4] = {QStringLiteral("YearPillar"), QStringLiteral("MonthPillar"), QStringLiteral("DayPillar"),
                             QStringLiteral("HourPillar")};
// The form's year cells are Luck_Year0 … Luck_Minor9: a decade has ten years.
constexpr int kYearColumns = 10;

// Stems and branches in the pillars are the chart's largest characters; the
// palaces, decades and years use smaller ones, the void branches smaller still.
constexpr int kPillarPoints = 20;
constexpr int kPalacePoints = 16;
constexpr int kYearPoints = 12;
constexpr int kVoidPoints = 10;

QLabel* Cell(const QWidget* form, const QString& name) {
  auto* cell = form->findChild<QLabel*>(name);
  if (!cell) qFatal("the chart form has no cell %s", qPrintable(name));
  return cell;
}

// Marks a layout and those nested in it as to be worked out again; a layout
// invalidated alone keeps its nested layouts' old sizes.
void InvalidateLayouts(QLayout* layout) {
  layout->invalidate();
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* nested = layout->itemAt(i)->layout()) InvalidateLayouts(nested);
  }
}

}  // namespace

TChartForm::TChartForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TChartForm>()) {
  ui->setupUi(this);
  // A window of its own also when the main window owns it.
  setWindowFlag(Qt::Window);
  const QList<QAbstractButton*> decades = ui->DecadeGroup->buttons();
  for (int i = 0; i < decades.size(); ++i) ui->DecadeGroup->setId(decades[i], i);
  connect(ui->DecadeGroup, &QButtonGroup::idToggled, this, &TChartForm::DecadeToggled);
  const std::pair<QLabel*, QLabel*> legend[kElementCount] = {{ui->Legend_Wood, ui->LegendMembers_Wood},
                                                             {ui->Legend_Fire, ui->LegendMembers_Fire},
                                                             {ui->Legend_Earth, ui->LegendMembers_Earth},
                                                             {ui->Legend_Metal, ui->LegendMembers_Metal},
                                                             {ui->Legend_Water, ui->LegendMembers_Water}};
  for (int element = 0; element < kElementCount; ++element) {
    legend[element].first->setText(LegendHtml(element));
    legend[element].second->setText(LegendMembersHtml(element));
  }
  // The twelve 流月, made when a query first shows them.
  month_group_ = new QButtonGroup(this);
  connect(month_group_, &QButtonGroup::idClicked, this, [this](int month) { ChooseFlow(FlowYear(), month); });
  ui->SpinBox_FlowYear->setValue(QDate::currentDate().year());
  connect(ui->SpinBox_FlowYear, &QSpinBox::valueChanged, this, [this](int year) { ChooseFlow(year, 0); });
  ui->GroupBox_Flow->setVisible(false);
}

void TChartForm::SetQuery(const velmora::QueryInput& input, const velmora::QueryOptions& options) {
  query_.emplace(input, options);
  // The 流年 picker offers the years of the range chosen on the options page.
  const QSignalBlocker quiet(ui->SpinBox_FlowYear);
  ui->SpinBox_FlowYear->setRange(options.wide_range ? 1645 : 1901, options.wide_range ? 2200 : 2050);
}

int TChartForm::FlowYear() const { return ui->SpinBox_FlowYear->value(); }

void TChartForm::ChooseFlow(int year, int month) {
  flow_month_ = month;
  if (year != FlowYear()) {
    const QSignalBlocker quiet(ui->SpinBox_FlowYear);
    ui->SpinBox_FlowYear->setValue(year);
  }
  ShowFlow();
}

void TChartForm::ShowFlow() {
  ui->GroupBox_Flow->setVisible(query_.has_value());
  if (!query_) return;
  if (month_group_->buttons().isEmpty()) {
    // Two rows of six, one chosen at a time.
    for (int month = 1; month <= 12; ++month) {
      auto* button = new TRichButton(ui->FlowMonths);
      button->setCheckable(true);
      button->setObjectName(QStringLiteral("FlowMonth%1").arg(month));
      month_group_->addButton(button, month);
      ui->FlowMonthGrid->addWidget(button, (month - 1) / 6, (month - 1) % 6);
    }
  }
  velmora::QueryOptions options = query_->second;
  options.relations = false;
  options.shensha_set.reset();
  options.flow_year = FlowYear();
  std::optional<velmora::FlowFacts> flow = FlowOf(velmora::Ask(query_->first, options, true));
  if (!flow) {
    ui->GroupBox_Flow->setVisible(false);
    return;
  }
  if (flow_month_ < 1 || flow_month_ > 12) {
    // The month today is in, in this year; else the first.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    flow_month_ = 1;
    for (int k = 0; k < int(flow->months.size()); ++k) {
      const velmora::FlowMonthFacts& m = flow->months[std::size_t(k)];
      if (TextOf(m.from) <= now && now < TextOf(m.to)) flow_month_ = k + 1;
    }
  }
  options.flow_month = flow_month_;
  const velmora::QueryAnswer answer = velmora::Ask(query_->first, options, true);
  flow = FlowOf(answer);
  if (!flow || flow->months.size() != 12) {
    ui->GroupBox_Flow->setVisible(false);
    return;
  }
  ui->Label_FlowYear->setText(
      PillarHtml(TextOf(flow->pillar), kYearPoints) +
      (flow->decade ? QStringLiteral("　大运 ") + PillarHtml(TextOf(*flow->decade), kYearPoints) : QString()));
  for (int k = 1; k <= 12; ++k) {
    const velmora::FlowMonthFacts& m = flow->months[std::size_t(k - 1)];
    auto* button = static_cast<TRichButton*>(month_group_->button(k));
    const QString from = TextOf(m.from).mid(5, 11), to = TextOf(m.to).mid(5, 11);
    const QString pillar = TextOf(m.pillar);
    // A month is called by its branch, its pillar's second character (寅月).
    button->SetHtml(
        QStringLiteral("%1月 %2<br><small>%3起</small>").arg(pillar.mid(1, 1), PillarHtml(pillar, kYearPoints), from));
    button->setAccessibleName(QStringLiteral("%1月 %2，%3至%4").arg(pillar.mid(1, 1), pillar, from, to));
    button->setChecked(k == flow_month_);
    // The chosen month is the months' one tab stop, as the decades'.
    button->setFocusPolicy(k == flow_month_ ? Qt::StrongFocus : Qt::ClickFocus);
  }
  const QString chosen = TextOf(flow->months[std::size_t(flow_month_ - 1)].pillar);
  const velmora::FlowWindowTexts drawn = velmora::DrawFlowWindowTexts(answer.facts);
  QStringList relations;
  relations << QStringLiteral("流年与命盘（连同大运、所选流月）：") +
                   LinesOf(drawn.relations).join(QStringLiteral("；"));
  relations << QStringLiteral("所选流月与命盘：") + LinesOf(drawn.month_relations).join(QStringLiteral("；"));
  ui->Label_FlowRelations->setText(relations.join(u'\n'));
  const std::vector<velmora::FlowDay> days = flow->days.value_or(std::vector<velmora::FlowDay>());
  ChooseFlowDay(0);
  ui->Label_FlowDays->setText(
      days.empty() ? QString()
                   : QStringLiteral("%1月 %2 的流日：%3至%4（自交节之日至下一节的前一日）")
                         .arg(chosen.mid(1, 1), chosen, TextOf(days.front().date), TextOf(days.back().date)));
  ShowFlowDays(days);
}

std::optional<velmora::FlowFacts> TChartForm::FlowOf(const velmora::QueryAnswer& answer) {
  if (!answer.HasResult()) return std::nullopt;
  try {
    return velmora::ReadFacts(answer.facts).flow;
  } catch (const velmora::FactsError& error) {
    qWarning("the 流年's facts cannot be read: %s", error.what());
    return std::nullopt;
  }
}

void TChartForm::ShowFlowDays(const std::vector<velmora::FlowDay>& days) {
  qDeleteAll(day_cells_);
  day_cells_.clear();
  const auto add = [this](const QString& text, const char* kind, int row, int column) {
    auto* cell = new QLabel(text, ui->FlowDaySheet);
    cell->setProperty("cell", QLatin1String(kind));
    cell->setAlignment(Qt::AlignCenter);
    cell->setTextFormat(Qt::RichText);
    ui->FlowDayGrid->addWidget(cell, row, column);
    day_cells_ << cell;
  };
  const QString weekdays = QStringLiteral("一二三四五六日");
  for (int column = 0; column < 7; ++column) add(weekdays.mid(column, 1), "head", 0, column);
  int row = 1;
  for (const velmora::FlowDay& day : days) {
    const QDate date = QDate::fromString(TextOf(day.date), QStringLiteral("yyyy-MM-dd"));
    const int column = date.dayOfWeek() - 1;
    if (column == 0 && !day_cells_.isEmpty() && day_cells_.size() > 7) ++row;
    // The date is a link to the day's hours: its place in the month.
    const int number = int(day_cells_.size()) - 6;
    add(QStringLiteral("<a href=\"%1\">%2</a><br>%3")
            .arg(number)
            .arg(date.toString(QStringLiteral("M-d")), PillarHtml(TextOf(day.pillar), kYearPoints)),
        "value", row, column);
    QLabel* cell = day_cells_.back();
    cell->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(cell, &QLabel::linkActivated, this, [this](const QString& link) { ChooseFlowDay(link.toInt()); });
  }
}

void TChartForm::ChooseFlowDay(int day) {
  qDeleteAll(hour_cells_);
  hour_cells_.clear();
  flow_day_ = 0;
  std::optional<velmora::FlowFacts> flow;
  velmora::QueryAnswer answer;
  if (query_ && day > 0 && flow_month_ > 0) {
    velmora::QueryOptions options = query_->second;
    options.relations = false;
    options.shensha_set.reset();
    options.flow_year = FlowYear();
    options.flow_month = flow_month_;
    options.flow_day = day;
    answer = velmora::Ask(query_->first, options, true);
    flow = FlowOf(answer);
  }
  const bool shown = flow && flow->day && flow->day->hours.size() == 12;
  // The day's date cell is marked (after the seven weekday heads).
  for (qsizetype i = 7; i < day_cells_.size(); ++i) {
    QLabel* cell = day_cells_[i];
    cell->setProperty("cell", QLatin1String(shown && i == 6 + day ? "chosen" : "value"));
    cell->style()->unpolish(cell);
    cell->style()->polish(cell);
  }
  ui->Label_FlowHours->setVisible(shown);
  ui->FlowHourSheet->setVisible(shown);
  ui->Label_DayRelations->setVisible(shown);
  if (!shown) return;
  flow_day_ = day;
  const velmora::DayWindowTexts drawn = velmora::DrawDayWindowTexts(answer.facts);
  ui->Label_FlowHours->setText(TextOf(drawn.caption));
  ui->Label_DayRelations->setText(QStringLiteral("与所选流日：") + LinesOf(drawn.relations).join(QStringLiteral("；")));
  // Two rows of six hours, each a head (the branch and its span) over the
  // hour's pillar.
  for (int hour = 0; hour < 12; ++hour) {
    const int row = hour / 6 * 2, column = hour % 6;
    const auto add = [this](const QString& text, const char* kind, Qt::TextFormat format, int row, int column) {
      auto* cell = new QLabel(text, ui->FlowHourSheet);
      cell->setProperty("cell", QLatin1String(kind));
      cell->setAlignment(Qt::AlignCenter);
      cell->setTextFormat(format);
      ui->FlowHourGrid->addWidget(cell, row, column);
      hour_cells_ << cell;
    };
    add(TextOf(drawn.hours.at(std::size_t(hour))), "head", Qt::PlainText, row, column);
    add(PillarHtml(TextOf(flow->day->hours[std::size_t(hour)].pillar), kYearPoints), "value", Qt::RichText, row + 1,
        column);
  }
}

TChartForm::~TChartForm() = default;

QSize TChartForm::sizeHint() const {
  const QMargins margins = layout()->contentsMargins();
  const QSize chart = ui->ChartArea->sizeHint();
  const QSize buttons = ui->ButtonRow->sizeHint();
  return {std::max(chart.width(), buttons.width()) + margins.left() + margins.right(),
          chart.height() + layout()->spacing() + buttons.height() + margins.top() + margins.bottom()};
}

void TChartForm::setVisible(bool visible) {
  // On first opening, the whole chart as far as the screen allows, less room
  // for the title bar and frame, rather than Qt's two thirds of the screen,
  // which would scroll it on a 1080-line screen. Set before the window
  // exists, as the window system takes it then.
  if (visible && !opened_) {
    opened_ = true;
    // A hidden window does not lay out: its layouts keep the sizes from
    // before the facts were shown. Every cell and layout is asked again.
    for (QWidget* child : findChildren<QWidget*>()) {
      child->updateGeometry();
      if (child->layout()) InvalidateLayouts(child->layout());
    }
    if (const QScreen* screen = this->screen()) {
      resize(sizeHint().boundedTo(screen->availableGeometry().size() - QSize(16, 48)));
    }
  }
  QWidget::setVisible(visible);
}

void TChartForm::ShowFacts(const velmora::Value& value) {
  std::optional<velmora::Facts> read;
  try {
    read = velmora::ReadFacts(value);
  } catch (const velmora::FactsError& error) {
    qWarning("the chart's facts cannot be read: %s", error.what());
  }
  if (!read || !read->chart) {
    ui->Label_Heading->setText(QStringLiteral("命盘未能显示：计算结果不完整。"));
    return;
  }
  const velmora::Facts& facts = *read;
  const velmora::Chart& chart = *facts.chart;
  const velmora::ChartWindowTexts drawn = velmora::DrawChartWindowTexts(value);
  ui->Label_Heading->setText(HeadingText(facts));
  const QString convention = ConventionText(chart.convention);
  ui->Label_Convention->setText(convention);
  ui->Label_Convention->setVisible(!convention.isEmpty());
  ShowPillars(chart);
  ShowPalaces(chart);
  ui->Label_Luck->setText(TextOf(drawn.luck));
  ui->Palace_RulingStem->setToolTip(TextOf(drawn.ruling));
  ShowLuck(chart.luck);
  SetUncertainPillars(QVector<bool>(chart.uncertain.begin(), chart.uncertain.end()));
  ShowNear(LinesOf(drawn.near));
  ShowReadings(chart, LinesOf(drawn.relations));
  ShowFlow();

  const velmora::GregorianFacts& gregorian = facts.gregorian;
  birth_name_ = QStringLiteral("命盘-%1-%2-%3-%4时")
                    .arg(gregorian.year)
                    .arg(gregorian.month, 2, 10, QLatin1Char('0'))
                    .arg(gregorian.day, 2, 10, QLatin1Char('0'))
                    .arg(gregorian.hour);
}

void TChartForm::ShowPillars(const velmora::Chart& chart) {
  for (int column = 0; column < 4; ++column) {
    const velmora::ChartPillar& pillar = chart.pillars[std::size_t(column)];
    const QString text = TextOf(pillar.pillar);
    const auto cell = [&](const char* row) {
      return Cell(this, kColumns[column] + QLatin1Char('_') + QLatin1String(row));
    };
    cell("TenGod")->setText(TextOf(pillar.ten_god));
    cell("Stem")->setText(PillarHtml(text.left(1), kPillarPoints));
    cell("Branch")->setText(PillarHtml(text.mid(1, 1), kPillarPoints));
    cell("Hidden")->setText(HiddenStemsHtml(pillar.hidden));
    cell("Nayin")->setText(TextOf(pillar.nayin));
    cell("Growth")->setText(TextOf(pillar.growth));
    cell("SelfGrowth")->setText(TextOf(pillar.self_growth));
    cell("Void")->setText(PillarHtml(TextOf(pillar.void_branches), kVoidPoints));
  }
}

void TChartForm::ShowPalaces(const velmora::Chart& chart) {
  const std::pair<QLabel*, const std::string*> palaces[] = {{ui->Palace_FetalOrigin, &chart.fetal_origin},
                                                            {ui->Palace_FetalBreath, &chart.fetal_breath},
                                                            {ui->Palace_LifePalace, &chart.life_palace},
                                                            {ui->Palace_BodyPalace, &chart.body_palace}};
  for (const auto& [cell, pillar] : palaces) cell->setText(PillarHtml(TextOf(*pillar), kPalacePoints));
  // 人元司令: the ruling stem; its element and day in the tooltip.
  ui->Palace_RulingStem->setText(PillarHtml(TextOf(chart.ruling_stem.stem), kPalacePoints));
}

void TChartForm::ShowLuck(const std::optional<velmora::Luck>& luck) {
  decades_ = luck ? luck->decades : std::vector<velmora::Decade>();
  const QList<QAbstractButton*> buttons = ui->DecadeGroup->buttons();
  for (int i = 0; i < buttons.size(); ++i) {
    auto* button = static_cast<TRichButton*>(buttons[i]);
    // A decade without years (起运前 when 交运 is in the year of birth) has
    // no button, as the text leaves its row out.
    button->setVisible(HasYears(i));
    if (i >= int(decades_.size())) continue;
    const velmora::Decade& decade = decades_[std::size_t(i)];
    button->SetHtml(DecadeHtml(decade));
    button->setAccessibleName(DecadeAccessibleName(decade, i));
  }
  ui->Label_Years->setVisible(!decades_.empty());
  ui->YearSheet->setVisible(!decades_.empty());
  if (decades_.empty()) return;
  if (!HasYears(chosen_decade_)) {
    // At first the decade of the current year: the last one begun by now,
    // else the first with years.
    const int this_year = QDate::currentDate().year();
    chosen_decade_ = HasYears(0) ? 0 : 1;
    for (int i = 0; i < int(decades_.size()); ++i) {
      if (HasYears(i) && decades_[std::size_t(i)].start_year <= this_year) chosen_decade_ = i;
    }
  }
  ChooseDecade(chosen_decade_);
}

int TChartForm::ChosenDecade() const { return decades_.empty() ? -1 : chosen_decade_; }

bool TChartForm::HasYears(int index) const {
  return index >= 0 && index < int(decades_.size()) && decades_[std::size_t(index)].HasYears();
}

void TChartForm::ChooseDecade(int index) {
  if (!HasYears(index)) return;
  chosen_decade_ = index;
  QAbstractButton* chosen = ui->DecadeGroup->button(index);
  chosen->setChecked(true);
  // The chosen decade is the decades' one tab stop, as in a group of radio
  // buttons; the arrow keys move between them.
  for (QAbstractButton* button : ui->DecadeGroup->buttons()) {
    button->setFocusPolicy(button == chosen ? Qt::StrongFocus : Qt::ClickFocus);
  }
  // Also when the button was checked already: the years are the new chart's.
  ShowYears(index);
}

void TChartForm::DecadeToggled(int index, bool checked) {
  if (checked && index != chosen_decade_) ChooseDecade(index);
}

void TChartForm::ShowYears(int decade_index) {
  const velmora::Decade& decade = decades_[std::size_t(decade_index)];
  const std::vector<velmora::LuckYear>& years = decade.years;
  ui->Label_Years->setText(YearsTitle(decade));
  ui->YearSheet->setVisible(!years.empty());
  for (int column = 0; column < kYearColumns; ++column) {
    const bool used = std::size_t(column) < years.size();
    const velmora::LuckYear year = used ? years[std::size_t(column)] : velmora::LuckYear{};
    const auto cell = [&](const char* row) {
      QLabel* label = Cell(this, QStringLiteral("Luck_%1%2").arg(QLatin1String(row)).arg(column));
      label->setVisible(used);
      return label;
    };
    cell("Year")->setText(QString::number(year.year));
    cell("Age")->setText(QString::number(year.age));
    cell("Flow")->setText(PillarHtml(TextOf(year.pillar), kYearPoints));
    cell("Minor")->setText(PillarHtml(TextOf(year.minor), kYearPoints));
    // An unused column takes no share of the width.
    ui->YearGrid->setColumnStretch(column + 1, used ? 1 : 0);
  }
}

void TChartForm::ShowNear(const QStringList& notes) {
  ui->Label_Near->setText(notes.join(u'\n'));
  ui->Label_Near->setVisible(!notes.isEmpty());
}

void TChartForm::ShowReadings(const velmora::Chart& chart, const QStringList& relation_lines) {
  // A row of 神煞 under the pillars when the chart has them.
  const bool shensha = chart.shensha_set.has_value();
  ui->Row_Shensha->setVisible(shensha);
  ui->Row_Shensha->setText(shensha ? QStringLiteral("神煞\n（%1）").arg(TextOf(*chart.shensha_set)) : QString());
  for (int column = 0; column < 4; ++column) {
    QLabel* cell = Cell(this, kColumns[column] + QLatin1String("_Shensha"));
    cell->setVisible(shensha);
    const auto& names = chart.pillars[std::size_t(column)].shensha;
    cell->setText(names ? ShenshaText(*names) : QString());
  }
  // The relations beside the pillars.
  const bool relations = chart.relations.has_value();
  ui->GroupBox_Relations->setVisible(relations);
  ui->Label_Relations->setText(relations ? relation_lines.join(u'\n') : QString());
}

void TChartForm::SetUncertainPillars(const QVector<bool>& four) {
  const QString note = ui->Label_Uncertain->text();
  bool any = false;
  for (int column = 0; column < 4; ++column) {
    const bool uncertain = four.value(column);
    findChild<QFrame*>(kColumns[column] + QLatin1String("_Uncertain"))->setVisible(uncertain);
    Cell(this, kColumns[column] + QLatin1String("_Head"))->setAccessibleDescription(uncertain ? note : QString());
    any = any || uncertain;
  }
  ui->Label_Uncertain->setVisible(any);
}

bool TChartForm::SavePng(const QString& path) {
  // grab() draws at the screen's device pixel ratio: sharp at any scale.
  const QPixmap picture = ui->ChartArea->grab();
  return !picture.isNull() && picture.save(path, "PNG");
}

bool TChartForm::SavePdf(const QString& path) {
  QPdfWriter writer(path);
  writer.setTitle(windowTitle());
  writer.setCreator(QStringLiteral("Velmora"));
  writer.setResolution(logicalDpiX());
  const bool wide = ui->ChartArea->width() > ui->ChartArea->height();
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
  return PaintOnPage(writer);
}

bool TChartForm::PaintOnPage(QPagedPaintDevice& device) {
  // The page takes the screen's resolution, so that the widgets' fonts,
  // sized for the screen, keep their size against the cells; the PDF and
  // the printer still get outlines, not pixels.
  QWidget* chart = ui->ChartArea;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const double scale = std::min(double(device.width()) / chart->width(), double(device.height()) / chart->height());
  painter.translate((device.width() - chart->width() * scale) / 2, 0);
  painter.scale(scale, scale);
  chart->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return painter.end();
}

QString TChartForm::SuggestedName(const QString& suffix) const {
  const auto place =
      suffix == QLatin1String("png") ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation;
  return QDir(QStandardPaths::writableLocation(place)).filePath(birth_name_ + QLatin1Char('.') + suffix);
}

void TChartForm::Button_SavePngClick() {
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"), SuggestedName(QStringLiteral("png")),
                                              QStringLiteral("PNG 图片 (*.png)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) path += QLatin1String(".png");
  if (!SavePng(path)) {
    QMessageBox::warning(
        this, windowTitle(),
        QStringLiteral("图片未能保存到“%1”。请确认文件夹存在并且可以写入。").arg(QDir::toNativeSeparators(path)));
  }
}

void TChartForm::Button_SavePdfClick() {
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存PDF"), SuggestedName(QStringLiteral("pdf")),
                                              QStringLiteral("PDF 文件 (*.pdf)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  if (!SavePdf(path)) {
    QMessageBox::warning(
        this, windowTitle(),
        QStringLiteral("PDF未能保存到“%1”。请确认文件夹存在并且可以写入。").arg(QDir::toNativeSeparators(path)));
  }
}

void TChartForm::Button_PrintClick() {
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setDocName(windowTitle());
  printer.setPageOrientation(ui->ChartArea->width() > ui->ChartArea->height() ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!PaintOnPage(printer)) QMessageBox::warning(this, windowTitle(), QStringLiteral("未能打印命盘，请检查打印机。"));
}

void TChartForm::Button_SaveChartClick() { emit SaveChartRequested(); }
