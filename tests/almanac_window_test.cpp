// The 黄历 page in the window, offscreen: it opens on today's month with
// today chosen, moves by month and year, shows a clicked day's items and its
// twelve 时辰, and follows the options page's 福神 choice and 年份范围.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "app/almanac_page.h"
#include "app/tform1.h"

// Each slot works on a fresh window that init builds, shows and turns to the almanac tab, and that
// cleanup destroys, so a control changed in one test starts from its default in the next unless it
// was written to settings.
class AlmanacWindowTest : public QObject {
  Q_OBJECT

  template <class T>
  T* Child(const char* name) {
    // Finds the control by object name anywhere under the window. qFatal ends the whole run rather
    // than one test, because every caller would otherwise go on to use a null pointer.
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }

  // Clicks the grid's cell of `day` of the month shown.
  void ClickDay(int day) {
    auto* grid = Child<QTableWidget>("Grid_Days");
    // Walks the grid as flat cell indexes in row order: with 7 columns, cell 9 is row 1, column 2.
    // Cells without an item are skipped.
    for (int cell = 0; cell < grid->rowCount() * 7; ++cell) {
      const QTableWidgetItem* item = grid->item(cell / 7, cell % 7);
      // Only the text before the first line break is compared, because a cell holds the day number
      // and then further lines, such as the lunar day.
      if (item && item->text().section(QLatin1Char('\n'), 0, 0) == QString::number(day)) {
        // Clicks the centre of the item's rectangle in viewport coordinates, so the page reacts
        // through the same mouse path a user takes rather than through a set current cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
        return;
      }
    }
    // Reached only when no cell's first line is the day, for example the 31st of a 30-day month.
    QFAIL("the day is not in the grid");
  }

  std::unique_ptr<TForm1> form;

 private slots:
  // Test mode moves the standard locations into a test-only place; the fortune test relies on this
  // and checks that the settings file lies under ".qttest".
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    form = std::make_unique<TForm1>();
    form->resize(900, 700);
    form->show();
    // Clicks and isVisible checks need a window that has really been exposed, which also holds on
    // the offscreen platform.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* tabs = Child<QTabWidget>("PageControl1");
    // The almanac page's widgets are only visible while their tab is current, and several checks
    // below ask isVisible.
    tabs->setCurrentWidget(Child<QWidget>("TabSheet5"));
  }

  void cleanup() { form.reset(); }

  void opensOnTodayAndMovesByMonthAndYear() {
    auto* page = Child<AlmanacPage>("AlmanacPage1");
    const QDate today = QDate::currentDate();
    QCOMPARE(page->ChosenDay(), today);
    QCOMPARE(Child<QLabel>("Label_Month")->text(), QStringLiteral("%1年%2月").arg(today.year()).arg(today.month()));
    // Moving by month keeps the day of the month across a year end: 2026-12-15 goes to 2027-01-15,
    // and the previous year from there gives 2026-01-15.
    page->ShowDay(QDate(2026, 12, 15));
    QTest::mouseClick(Child<QPushButton>("Button_NextMonth"), Qt::LeftButton);
    QCOMPARE(page->ChosenDay(), QDate(2027, 1, 15));
    QTest::mouseClick(Child<QPushButton>("Button_PrevYear"), Qt::LeftButton);
    QCOMPARE(page->ChosenDay(), QDate(2026, 1, 15));
    QCOMPARE(Child<QLabel>("Label_Month")->text(), QStringLiteral("2026年1月"));
    // 2026-02-17 is 春节: its cell says so in the lunar day's place; 2-19 is 初三 (2-18, 初二, is 雨水).
    page->ShowDay(QDate(2026, 2, 1));
    auto* grid = Child<QTableWidget>("Grid_Days");
    QString spring, next;
    // Keeps the whole texts of the cells for the 17th and the 19th so the failure message can show
    // what the cell held.
    for (int cell = 0; cell < grid->rowCount() * 7; ++cell) {
      const QTableWidgetItem* item = grid->item(cell / 7, cell % 7);
      if (item && item->text().startsWith("17\n")) spring = item->text();
      if (item && item->text().startsWith("19\n")) next = item->text();
    }
    QVERIFY2(spring.startsWith(QStringLiteral("17\n春节\n")), qPrintable(spring));
    QVERIFY2(next.startsWith(QStringLiteral("19\n初三\n")), qPrintable(next));
  }

  void aClickedDayShowsItsItemsAndHours() {
    auto* page = Child<AlmanacPage>("AlmanacPage1");
    page->ShowDay(QDate(2026, 12, 1));
    // Clicking a day both chooses it and switches from the month grid to the day's text, which the
    // visibility check below confirms.
    ClickDay(15);
    QCOMPARE(page->ChosenDay(), QDate(2026, 12, 15));
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->isVisible());
    const QString text = Child<QPlainTextEdit>("Text_Day")->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("建除：闭日　值神：朱雀（黑道）")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("冲煞：冲蛇（丁巳）煞西")));
    QVERIFY(text.contains(QStringLiteral("宜忌依据：协纪辨方")));
    // The hours' own pillars stay out of the day text; they appear only in Table_Hours.
    QVERIFY(!text.contains(QStringLiteral("子时 壬子")));
    auto* hours = Child<QTableWidget>("Table_Hours");
    QCOMPARE(hours->rowCount(), 12);
    QString kinds;
    // Reads column 1 of the twelve hour rows and builds one character per row, 黄 where that cell
    // mentions 黄道 and 黑 otherwise, so the whole pattern is compared at once.
    for (int h = 0; h < 12; ++h) kinds += hours->item(h, 1)->text().contains(QStringLiteral("黄道")) ? "黄" : "黑";
    QCOMPARE(kinds, QStringLiteral("黑黄黑黑黄黑黄黄黑黑黄黄"));
    // Column 2 holds the hour's 冲煞 in the same form as the day's line, and column 3 of row 5 holds
    // 无.
    QCOMPARE(hours->item(0, 2)->text(), QStringLiteral("冲马（丙午）煞南"));
    QCOMPARE(hours->item(5, 3)->text(), QStringLiteral("无"));
    QTest::mouseClick(Child<QPushButton>("Button_BackToMonth"), Qt::LeftButton);
    QVERIFY(Child<QTableWidget>("Grid_Days")->isVisible());
  }

  // 1901-2050 until the options page's 年份范围 widens it to 1645-01-28 ..
  // 2200-12-31; January 1645 begins at its 28th.
  void movesThroughTheOptionsPagesRange() {
    auto* page = Child<AlmanacPage>("AlmanacPage1");
    page->ShowDay(QDate(1700, 6, 1));
    // A date before the range is pulled to the range's first day, 1901-01-01, and there is no
    // earlier month to move to.
    QCOMPARE(page->ChosenDay(), QDate(1901, 1, 1));
    QVERIFY(!Child<QPushButton>("Button_PrevMonth")->isEnabled());
    auto* range = Child<QComboBox>("ComboBox_Range");
    // Picks the range by item data, not by index, so the order of the combo's items does not
    // matter; the page follows the change with no further call.
    range->setCurrentIndex(range->findData(QStringLiteral("1645-2200")));
    page->ShowDay(QDate(2200, 12, 20));
    QVERIFY(!Child<QPushButton>("Button_NextMonth")->isEnabled());
    // From 2200-12-20 the previous month keeps the day, giving 2200-11-20.
    QTest::mouseClick(Child<QPushButton>("Button_PrevMonth"), Qt::LeftButton);
    QCOMPARE(page->ChosenDay(), QDate(2200, 11, 20));
    page->ShowDay(QDate(1645, 2, 3));
    // From 1645-02-03 the previous month would be 1645-01-03, which lies before 1645-01-28, so the
    // chosen day is pulled up to the 28th.
    QTest::mouseClick(Child<QPushButton>("Button_PrevMonth"), Qt::LeftButton);
    QCOMPARE(page->ChosenDay(), QDate(1645, 1, 28));
    QVERIFY(!Child<QPushButton>("Button_PrevMonth")->isEnabled());
    auto* grid = Child<QTableWidget>("Grid_Days");
    QString first;
    int filled = 0;
    for (int cell = 0; cell < grid->rowCount() * 7; ++cell) {
      const QTableWidgetItem* item = grid->item(cell / 7, cell % 7);
      if (!item) continue;
      ++filled;
      if (item->text().startsWith("28\n")) first = item->text();
    }
    // Only 28 to 31 January are in range, so exactly four cells have items and the cells for the
    // earlier days are left empty.
    QCOMPARE(filled, 4);
    QVERIFY2(first.startsWith(QStringLiteral("28\n春节\n")), qPrintable(first));
    ClickDay(30);
    // With the 28th as 春节, that is 正月初一, the 30th is 正月初三 of 乙酉.
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->toPlainText().contains(QStringLiteral("农历：乙酉年正月初三日")));
    // A day the uncertainty of ΔT leaves open says so.
    page->ShowDay(QDate(2057, 9, 28));
    // ShowDay alone refreshes Text_Day for the new day, without a click.
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->toPlainText().contains(QStringLiteral("存疑：农历日期：")));
    range->setCurrentIndex(range->findData(QStringLiteral("1901-2050")));
    // Narrowing the range while 2057-09-28 is chosen pulls the chosen day back to the new last
    // day, 2050-12-31.
    QCOMPARE(page->ChosenDay(), QDate(2050, 12, 31));
  }

  void followsTheOptionsPagesFortune() {
    auto* page = Child<AlmanacPage>("AlmanacPage1");
    page->ShowDay(QDate(2026, 12, 15));
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->toPlainText().contains(QStringLiteral("福神正西")));
    auto* fortune = Child<QComboBox>("ComboBox_Fortune");
    // Changing the 福神 choice changes the direction shown for the same day, from 正西 to 东北, and
    // leaves the chosen day where it was.
    fortune->setCurrentIndex(fortune->findData(QStringLiteral("wuhe")));
    QCOMPARE(page->ChosenDay(), QDate(2026, 12, 15));
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->toPlainText().contains(QStringLiteral("福神东北")));
    // Kept with the options page, and so chosen again in the next run. The
    // settings are the test's own (CTest gives the test a home of its own,
    // apart from the other window tests that keep options).
    QSettings settings(QStringLiteral("velmora"), QStringLiteral("velmora"));
    // Stops before KeepOptions can write anywhere but the test's own settings file.
    QVERIFY(settings.fileName().contains(".qttest"));
    // KeepOptions writes the options. The assignment destroys the old window, and the new one
    // reads them back only through RestoreOptions. It is never shown, but findChild and the page
    // still work.
    form->KeepOptions();
    form = std::make_unique<TForm1>();
    form->RestoreOptions();
    QCOMPARE(Child<QComboBox>("ComboBox_Fortune")->currentData().toString(), QStringLiteral("wuhe"));
    Child<AlmanacPage>("AlmanacPage1")->ShowDay(QDate(2026, 12, 15));
    QVERIFY(Child<QPlainTextEdit>("Text_Day")->toPlainText().contains(QStringLiteral("福神东北")));
    // Clears the written options so that a later run starts from the defaults again.
    settings.clear();
  }
};

QTEST_MAIN(AlmanacWindowTest)
#include "almanac_window_test.moc"
