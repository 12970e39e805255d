// The school choices in the window: the options page's 流派 tab asks the
// chart as the command line's options do, and keeps its choices between
// runs; the chart window shows the 人元司令 and, for a 流日 picked, its
// twelve hours and the relations with that day. The worked example is
// 1985-02-23 15:00, a man.

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/app_look.h"
#include "app/tchartform.h"
#include "app/tform1.h"
#include "velmora/query.h"
#include "velmora/value.h"

class SchoolWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm1> form;

  template <class T>
  T* Child(const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }

  // The chart window the main window opened.
  static TChartForm* ChartWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* chart = qobject_cast<TChartForm*>(window)) return chart;
    }
    return nullptr;
  }

  // The worked example's chart opened from the options page, as a man.
  TChartForm* OpenChart() {
    Child<QLineEdit>("Edit_Y")->setText("1985");
    Child<QComboBox>("ComboBox_M")->setCurrentText("2");
    Child<QComboBox>("ComboBox_D")->setCurrentText("23");
    Child<QComboBox>("ComboBox_T")->setCurrentText("15");
    Child<QRadioButton>("RadioButton_Male")->click();
    Child<QPushButton>("Button_Chart")->click();
    return ChartWindow();
  }

  // velmora-query's answer as JSON, without the echo of its input.
  static QJsonObject CliFacts(const QStringList& options) {
    QProcess process;
    process.start(QStringLiteral(VELMORA_QUERY_PATH),
                  QStringList{"--json", "--chart", "--gender", "male", "--relations", "--shensha"} + options +
                      QStringList{"1985", "2", "23", "15"});
    process.waitForFinished(300000);
    QJsonObject facts = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    facts.remove("input");
    return facts;
  }

  // The facts of the query the chart window shows.
  static QJsonObject WindowFacts(const TChartForm& chart) {
    const velmora::QueryAnswer answer = velmora::Ask(chart.Query()->first, chart.Query()->second, true);
    return QJsonDocument::fromJson(QByteArray::fromStdString(velmora::ToJson(answer.facts))).object();
  }

  // The window's own settings, in the test's home.
  static void ClearSettings() { QSettings(QStringLiteral("velmora"), QStringLiteral("velmora")).clear(); }

  static QVariant Setting(const char* key) {
    return QSettings(QStringLiteral("velmora"), QStringLiteral("velmora")).value(QString::fromLatin1(key));
  }

 private slots:
  void initTestCase() { ApplyAppLook(*qApp); }

  void init() {
    ClearSettings();
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void cleanup() { form.reset(); }

  // The options page has two tabs; the school choices are on the second,
  // each list at its default (the plain chart).
  void schoolTabOffersTheChoices() {
    auto* tabs = Child<QTabWidget>("OptionPages");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("常规"));
    QCOMPARE(tabs->tabText(1), QString("流派"));
    QCOMPARE(tabs->currentIndex(), 0);
    const struct {
      const char* list;
      QString shown;
      int count;
    } lists[] = {{"ComboBox_Reckoning", "三天为一年，精确到秒（默认）", 4},
                 {"ComboBox_Decades", "10（默认）", 5},
                 {"ComboBox_MonthEnd", "取该月最后一天（默认）", 2},
                 {"ComboBox_Relations", "常用（默认）", 2},
                 {"ComboBox_Wuwei", "土（默认）", 2}};
    for (const auto& [name, shown, count] : lists) {
      auto* list = Child<QComboBox>(name);
      QCOMPARE(list->parentWidget()->parentWidget(), tabs->widget(1));
      QCOMPARE(list->currentText(), shown);
      QCOMPARE(list->count(), count);
    }
  }

  // Each choice asks the chart as the command line's option does: the same
  // facts, and not those of the default.
  void eachChoiceAsksAsTheCommandLine_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("whole-minutes") << "ComboBox_Reckoning" << 1 << QStringList{"--luck-reckoning", "whole-minutes"};
    QTest::newRow("china95") << "ComboBox_Reckoning" << 2 << QStringList{"--luck-reckoning", "china95"};
    QTest::newRow("shichen") << "ComboBox_Reckoning" << 3 << QStringList{"--luck-reckoning", "shichen"};
    QTest::newRow("roll") << "ComboBox_MonthEnd" << 1 << QStringList{"--luck-month-end", "roll"};
    QTest::newRow("8 decades") << "ComboBox_Decades" << 0 << QStringList{"--decades", "8"};
    QTest::newRow("12 decades") << "ComboBox_Decades" << 4 << QStringList{"--decades", "12"};
    QTest::newRow("relations 全") << "ComboBox_Relations" << 1 << QStringList{"--relations", "全"};
    QTest::newRow("wuwei 火") << "ComboBox_Wuwei" << 1 << QStringList{"--wuwei", "火"};
  }
  void eachChoiceAsksAsTheCommandLine() {
    QFETCH(QString, list);
    QFETCH(int, item);
    QFETCH(QStringList, options);
    TChartForm* chart = OpenChart();
    QVERIFY(chart);
    const QJsonObject plain = WindowFacts(*chart);
    QCOMPARE(plain, CliFacts({}));
    Child<QComboBox>(list.toLatin1().constData())->setCurrentIndex(item);
    Child<QPushButton>("Button_Chart")->click();
    const QJsonObject chosen = WindowFacts(*chart);
    QVERIFY(chosen != plain);
    QCOMPARE(chosen, CliFacts(options));
    // The plain query's lines are not the chart's: they stay as they were.
    QCOMPARE(chart->Query()->second.chart, true);
    chart->close();
  }

  // The reckoning changes the chart shown: 起运 by 时辰 for the worked
  // example is a day later than by the minutes.
  void reckoningChangesTheLuckShown() {
    TChartForm* chart = OpenChart();
    QVERIFY(chart);
    const QString minutes = chart->findChild<QLabel*>("Label_Luck")->text();
    QVERIFY2(minutes.contains("出生后6年5个月19天"), qPrintable(minutes));
    Child<QComboBox>("ComboBox_Reckoning")->setCurrentIndex(3);
    Child<QPushButton>("Button_Chart")->click();
    const QString shichen = chart->findChild<QLabel*>("Label_Luck")->text();
    QVERIFY2(shichen.contains("出生后6年5个月20天"), qPrintable(shichen));
    chart->close();
  }

  // The decades chosen are the decades' buttons: 起运前 and 8, 10 or 12.
  void decadesChosenAreTheButtons() {
    TChartForm* chart = OpenChart();
    QVERIFY(chart);
    const auto shown = [chart] {
      int count = 0;
      for (int i = 0; i <= 12; ++i) count += chart->findChild<QWidget*>(QString("Decade%1").arg(i))->isVisible();
      return count;
    };
    QCOMPARE(shown(), 11);
    auto* decades = Child<QComboBox>("ComboBox_Decades");
    for (const auto& [item, buttons] : {std::pair{4, 13}, std::pair{0, 9}, std::pair{2, 11}}) {
      decades->setCurrentIndex(item);
      Child<QPushButton>("Button_Chart")->click();
      QCOMPARE(shown(), buttons);
    }
    chart->close();
  }

  // The choices are kept between runs, under the settings' options.
  void choicesAreKeptBetweenRuns() {
    Child<QComboBox>("ComboBox_Reckoning")->setCurrentIndex(3);
    Child<QComboBox>("ComboBox_MonthEnd")->setCurrentIndex(1);
    Child<QComboBox>("ComboBox_Decades")->setCurrentIndex(4);
    Child<QComboBox>("ComboBox_Relations")->setCurrentIndex(1);
    Child<QComboBox>("ComboBox_Wuwei")->setCurrentIndex(1);
    form->KeepOptions();
    QCOMPARE(Setting("options/luck_reckoning").toString(), QString("shichen"));
    QCOMPARE(Setting("options/decades").toString(), QString("12"));
    QCOMPARE(Setting("options/relations").toString(), QString("全"));
    form = std::make_unique<TForm1>();
    form->RestoreOptions();
    QCOMPARE(Child<QComboBox>("ComboBox_Reckoning")->currentIndex(), 3);
    QCOMPARE(Child<QComboBox>("ComboBox_MonthEnd")->currentIndex(), 1);
    QCOMPARE(Child<QComboBox>("ComboBox_Decades")->currentIndex(), 4);
    QCOMPARE(Child<QComboBox>("ComboBox_Relations")->currentIndex(), 1);
    QCOMPARE(Child<QComboBox>("ComboBox_Wuwei")->currentIndex(), 1);
    // Back to the defaults, which are kept as given none.
    for (const char* list : {"ComboBox_Reckoning", "ComboBox_MonthEnd", "ComboBox_Relations", "ComboBox_Wuwei"})
      Child<QComboBox>(list)->setCurrentIndex(0);
    Child<QComboBox>("ComboBox_Decades")->setCurrentIndex(2);
    form->KeepOptions();
    form = std::make_unique<TForm1>();
    form->RestoreOptions();
    QCOMPARE(Child<QComboBox>("ComboBox_Decades")->currentText(), QString("10（默认）"));
    QCOMPARE(Child<QComboBox>("ComboBox_Reckoning")->currentIndex(), 0);
  }

  // 人元司令 beside the palaces: 1985-02-23 is day 20 from 立春, 甲's.
  void rulingStemRowShows() {
    TChartForm* chart = OpenChart();
    QVERIFY(chart);
    auto* row = chart->findChild<QLabel*>("Row_RulingStem");
    auto* cell = chart->findChild<QLabel*>("Palace_RulingStem");
    QVERIFY(row && cell);
    QVERIFY(row->isVisible() && cell->isVisible());
    QCOMPARE(row->text(), QString("司令"));
    QVERIFY2(cell->text().contains("甲"), qPrintable(cell->text()));
    QCOMPARE(cell->toolTip(), QString("人元司令：甲木（交节起第20天）"));
    chart->close();
  }

  // A 流日 picked by its date shows its twelve hours (流时) and the
  // relations with it, as --day gives them.
  void pickingAFlowDayShowsItsHours() {
    TChartForm* chart = OpenChart();
    QVERIFY(chart);
    chart->ChooseFlow(2026, 3);
    auto* caption = chart->findChild<QLabel*>("Label_FlowHours");
    auto* sheet = chart->findChild<QWidget*>("FlowHourSheet");
    QVERIFY(caption && sheet);
    QVERIFY(!caption->isVisible() && !sheet->isVisible());
    // The third day of the 辰 month, 2026-04-07, a Tuesday: its date is a link.
    auto* days = chart->findChild<QGridLayout*>("FlowDayGrid");
    auto* third = qobject_cast<QLabel*>(days->itemAtPosition(2, 1)->widget());
    QVERIFY(third);
    QVERIFY2(third->text().startsWith("<a href=\"3\">4-7</a><br>"), qPrintable(third->text()));
    emit third->linkActivated("3");
    QCOMPARE(chart->FlowDay(), 3);
    QCOMPARE(third->property("cell").toString(), QString("chosen"));
    QVERIFY(caption->isVisible() && sheet->isVisible());
    QCOMPARE(caption->text(), QString("第3天 2026-04-07 辛亥 的流时"));
    // Two rows of six: each hour's head over its pillar.
    auto* hours = chart->findChild<QGridLayout*>("FlowHourGrid");
    QCOMPARE(hours->count(), 24);
    const QStringList pillars = {"戊子", "己丑", "庚寅", "辛卯", "壬辰", "癸巳",
                                 "甲午", "乙未", "丙申", "丁酉", "戊戌", "己亥"};
    for (int hour = 0; hour < 12; ++hour) {
      const int row = hour / 6 * 2, column = hour % 6;
      auto* head = qobject_cast<QLabel*>(hours->itemAtPosition(row, column)->widget());
      auto* pillar = qobject_cast<QLabel*>(hours->itemAtPosition(row + 1, column)->widget());
      QVERIFY(head && pillar);
      QVERIFY2(head->text().startsWith(QString("子丑寅卯辰巳午未申酉戌亥").mid(hour, 1) + "时\n"),
               qPrintable(head->text()));
      QVERIFY2(pillar->text().contains(pillars[hour].left(1)) && pillar->text().contains(pillars[hour].mid(1)),
               qPrintable(pillar->text()));
    }
    QCOMPARE(qobject_cast<QLabel*>(hours->itemAtPosition(0, 0)->widget())->text(), QString("子时\n23:00—01:00"));
    // The relations with the day alone: the day's 亥 and the chart's 寅 and 巳.
    const QString relations = chart->findChild<QLabel*>("Label_DayRelations")->text();
    QVERIFY2(relations.contains("寅亥六合（木）　月支·流日支"), qPrintable(relations));
    QVERIFY2(relations.contains("巳亥六冲　日支·流日支"), qPrintable(relations));
    QVERIFY2(!relations.contains("流年支·") && !relations.contains("申辰拱合"), qPrintable(relations));
    // Another month puts the hours away.
    chart->ChooseFlow(2026, 4);
    QCOMPARE(chart->FlowDay(), 0);
    QVERIFY(!caption->isVisible() && !sheet->isVisible());
    chart->close();
  }
};

QTEST_MAIN(SchoolWindowTest)
#include "school_window_test.moc"
