// The chart window's readings: the 神煞 row under the pillars, the
// relations beside them, and the 流年 with its 流月 and a 流月's days,
// for the chart of 1985-02-23 15:00 (a man) asked as the main window asks.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "app/app_look.h"
#include "app/tchartform.h"
#include "velmora/query.h"

class ReadingWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TChartForm> form;

  template <typename T = QLabel>
  T* Child(const QString& name) {
    T* child = form->findChild<T*>(name);
    if (!child) qFatal("no child %s", qPrintable(name));
    return child;
  }

  static velmora::QueryOptions Options() {
    velmora::QueryOptions options;
    options.chart = true;
    options.sex = velmora::Sex::kMale;
    options.relations = true;
    options.shensha_set = std::string(velmora::kDefaultShenshaSet);
    return options;
  }

 private slots:
  void initTestCase() {
    ApplyAppLook(*qApp);
    const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
    form = std::make_unique<TChartForm>();
    form->SetQuery(input, Options());
    form->ShowFacts(velmora::Ask(input, Options(), true).facts);
    form->ChooseFlow(2026, 3);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }

  void shenshaRowUnderThePillars() {
    QVERIFY(Child("Row_Shensha")->isVisible());
    QCOMPARE(Child("Row_Shensha")->text(), QString("神煞\n（常用）"));
    QCOMPARE(Child("YearPillar_Shensha")->text(), QString("华盖\n天医"));
    QCOMPARE(Child("MonthPillar_Shensha")->text(), QString("金舆\n劫煞\n孤辰"));
    QCOMPARE(Child("DayPillar_Shensha")->text(), QString("天乙贵人\n太极贵人\n阴阳差错"));
    QCOMPARE(Child("HourPillar_Shensha")->text(), QString("天乙贵人\n国印贵人\n太极贵人\n红艳\n亡神"));
  }

  void relationsBesideThePillars() {
    QVERIFY(Child<QWidget>("GroupBox_Relations")->isVisible());
    const QStringList lines = Child("Label_Relations")->text().split('\n');
    QCOMPARE(lines.mid(0, 8),
             (QStringList{"乙庚五合（金）　年干·时干", "戊癸五合（火）　月干·日干", "巳申六合（水）　日支·时支",
                          "丑巳拱合（金）　年支·日支", "寅申六冲　月支·时支", "寅巳申三刑　月支·日支·时支",
                          "寅巳六害　月支·日支", "巳申六破　日支·时支"}));
    // Then the running decade and year, under a line that names them.
    QVERIFY(lines.size() > 9);
    QVERIFY2(lines[8].contains("流年"), qPrintable(lines[8]));
  }

  void flowMonthsAndDays() {
    QVERIFY(Child<QWidget>("GroupBox_Flow")->isVisible());
    QCOMPARE(Child<QSpinBox>("SpinBox_FlowYear")->value(), 2026);
    QCOMPARE(form->FlowMonth(), 3);
    auto* third = Child<QAbstractButton>("FlowMonth3");
    QVERIFY(third->isChecked());
    QCOMPARE(third->accessibleName(), QString("辰月 壬辰，04-05 02:40至05-05 19:49"));
    QCOMPARE(Child<QAbstractButton>("FlowMonth1")->accessibleName(), QString("寅月 庚寅，02-04 04:03至03-05 21:59"));
    QVERIFY(Child("Label_FlowDays")->text().startsWith("辰月 壬辰 的流日：2026-04-05至2026-05-04"));
    // Seven weekday heads and the thirty days, 5 April a Sunday.
    auto* grid = Child<QWidget>("FlowDaySheet")->findChild<QGridLayout*>("FlowDayGrid");
    QCOMPARE(grid->count(), 7 + 30);
    auto* first = qobject_cast<QLabel*>(grid->itemAtPosition(1, 6)->widget());
    // Each date is a link to its hours, by its place in the month.
    QVERIFY(first && first->text().startsWith("<a href=\"1\">4-5</a><br>"));
    QVERIFY(Child("Label_FlowRelations")->text().contains("申辰拱合（水）　时支·流月支"));
    // Choosing another month shows its days.
    QTest::mouseClick(Child<QAbstractButton>("FlowMonth1"), Qt::LeftButton);
    QCOMPARE(form->FlowMonth(), 1);
    QVERIFY(Child("Label_FlowDays")->text().startsWith("寅月 庚寅 的流日：2026-02-04至2026-03-04"));
  }

  void withoutAQueryNoFlow() {
    TChartForm alone;
    alone.ShowFacts(velmora::Ask({u"1985", u"2", u"23", u"15"}, Options(), true).facts);
    QVERIFY(alone.findChild<QWidget*>("GroupBox_Flow")->isHidden());
  }

  // The 流年 picker offers the years of the range chosen on the options
  // page: 1901-2050, or 1645-2200, where 2100 is 庚申.
  void flowPickerFollowsTheRange() {
    const velmora::QueryInput input{u"1985", u"2", u"23", u"15"};
    TChartForm chart;
    chart.SetQuery(input, Options());
    auto* picker = chart.findChild<QSpinBox*>("SpinBox_FlowYear");
    QCOMPARE(picker->minimum(), 1901);
    QCOMPARE(picker->maximum(), 2050);
    velmora::QueryOptions wide = Options();
    wide.wide_range = true;
    chart.SetQuery(input, wide);
    QCOMPARE(picker->minimum(), 1645);
    QCOMPARE(picker->maximum(), 2200);
    chart.ChooseFlow(2100, 1);
    QVERIFY2(chart.findChild<QLabel*>("Label_FlowYear")->text().contains("庚"),
             qPrintable(chart.findChild<QLabel*>("Label_FlowYear")->text()));
  }
};

QTEST_MAIN(ReadingWindowTest)
#include "reading_window_test.moc"
