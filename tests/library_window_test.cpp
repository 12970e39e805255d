// The chart library (命例) in the window, offscreen, on a library file of the
// test's own that velmora-query reads and writes too: a chart saved in the
// window is listed by the command line, and one imported on the command line
// opens in the window; search, edit, delete with undo, and the options page
// remembered between runs.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/chart_dialog.h"
#include "app/tchartform.h"
#include "app/tform1.h"

namespace {

// The result of one velmora-query run. exit_code stays -1 until it is read from the process, and
// out and err are decoded as UTF-8.
struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
};

}  // namespace

// Each test gets its own temporary library file and a fresh, shown main form. The command-line
// program shares that file through the environment, so what the window writes can be checked by
// the program and the other way round.
class LibraryWindowTest : public QObject {
  Q_OBJECT

  template <class T>
  static T* ChildOf(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the whole run when a control name is not found, so a renamed control fails at
    // the name rather than as a null dereference later.
    if (!child) qFatal("no control %s", name);
    return child;
  }
  template <class T>
  T* Child(const char* name) {
    // Looks only under the main form, which exists only between init and cleanup.
    return ChildOf<T>(form.get(), name);
  }

  CliRun RunCli(const QStringList& args) {
    QProcess process;
    // The child inherits this process's environment, VELMORA_LIBRARY included, so it reads and
    // writes the same library file as the form.
    process.start(QStringLiteral(VELMORA_QUERY_PATH), args);
    // Waits at most 300000 ms, five minutes; the exit code and output are read afterwards either
    // way.
    process.waitForFinished(300000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // Clicks `button`; the name dialog that opens is filled by `fill` and
  // accepted. A message box that opens instead is read and closed.
  void ClickAndAnswer(QPushButton* button, const std::function<void(TChartDialog*)>& fill) {
    // Cleared so a test reading box_text afterwards sees only a message raised by this click.
    box_text.clear();
    bool answered = false;
    // The timer fires every 10 ms from inside the modal loop that the click enters. It is
    // destroyed when this method returns, so it handles only dialogs and boxes opened while the
    // click runs.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // Message boxes are handled on every tick, including a box that the save raises after the
      // name dialog was accepted.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box_text = box->text();
        box->accept();
      } else if (auto* dialog = qobject_cast<TChartDialog*>(modal); dialog && !answered) {
        answered = true;
        fill(dialog);
        ChildOf<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok)->click();
      }
    });
    watcher.start(10);
    button->click();
  }

  // Sets the name, tags and note of the name dialog; the tags are passed as one raw string for the
  // dialog to split.
  static void FillDialog(TChartDialog* dialog, const QString& name, const QString& tags, const QString& note) {
    ChildOf<QLineEdit>(dialog, "Edit_Name")->setText(name);
    ChildOf<QLineEdit>(dialog, "Edit_Tags")->setText(tags);
    ChildOf<QPlainTextEdit>(dialog, "Memo_Note")->setPlainText(note);
  }

  void SetInputs(const QString& year, int month, int day, int hour) {
    Child<QLineEdit>("Edit_Y")->setText(year);
    // The month and day lists start at 1 in position 0, so month 2 is index 1. The hour list
    // starts at hour 0, so the hour is used as its own index.
    Child<QComboBox>("ComboBox_M")->setCurrentIndex(month - 1);
    Child<QComboBox>("ComboBox_D")->setCurrentIndex(day - 1);
    Child<QComboBox>("ComboBox_T")->setCurrentIndex(hour);
  }

  QTreeWidget* ShowLibraryPage() {
    // Switching to the library tab is what loads the list; aFileThatIsNotALibraryIsRefusedOnce
    // relies on the refusal appearing at this point.
    Child<QTabWidget>("PageControl1")->setCurrentWidget(Child<QWidget>("TabSheet4"));
    return Child<QTreeWidget>("List_Charts");
  }

  // The list's rows, each its cells joined by tabs.
  static QStringList Rows(QTreeWidget* list) {
    // Joins each row's cells with tabs, so whole rows, ids and tags included, can be compared as
    // strings.
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList cells;
      for (int column = 0; column < list->columnCount(); ++column) cells << list->topLevelItem(i)->text(column);
      rows << cells.join('\t');
    }
    return rows;
  }

  // Returns the first chart window among the top-level widgets, or nullptr when none is open.
  TChartForm* ChartWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* chart = qobject_cast<TChartForm*>(window)) return chart;
    }
    return nullptr;
  }

  // Destroyed after form in cleanup, so the form goes away while its library file's folder still
  // exists.
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<TForm1> form;
  // The text of the last message box that ClickAndAnswer closed, empty when none opened.
  QString box_text;

 private slots:
  // Test mode moves standard paths, and with them QSettings, into test locations;
  // optionsAreRememberedBetweenRuns checks for this.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // Set before the form is built, so the form and every RunCli child use charts.db in this
    // test's folder.
    qputenv("VELMORA_LIBRARY", folder->filePath("charts.db").toUtf8());
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }

  // The form is reset first, so it is gone before the library's folder is deleted.
  void cleanup() {
    form.reset();
    folder.reset();
  }

  void savedInTheWindowIsListedByTheCommandLine() {
    SetInputs("1985", 2, 23, 15);
    Child<QRadioButton>("RadioButton_SolarTerms")->setChecked(true);
    Child<QRadioButton>("RadioButton_Male")->setChecked(true);
    ClickAndAnswer(Child<QPushButton>("Button_SaveChart"),
                   [](TChartDialog* dialog) { FillDialog(dialog, "张三", "客户，家人 客户", "第一次来"); });
    // An empty box_text means no message box opened, so the save went through.
    QCOMPARE(box_text, QString());
    // From the chart window: the chart's birth, the chart on.
    SetInputs("2020", 5, 23, 12);
    Child<QPushButton>("Button_Chart")->click();
    QVERIFY(ChartWindow() && ChartWindow()->isVisible());
    // Saving from the chart window stores the birth with the chart option on, as the second --show
    // checks.
    ClickAndAnswer(ChildOf<QPushButton>(ChartWindow(), "Button_SaveChart"),
                   [](TChartDialog* dialog) { FillDialog(dialog, "李四", "", ""); });
    QCOMPARE(box_text, QString());

    const CliRun list = RunCli({"--list"});
    QCOMPARE(list.exit_code, 0);
    // Each listed line is id, name, birth text and pillars, separated by tabs, in id order.
    QCOMPARE(list.out, QString("1\t张三\t1985-02-23 15时\t乙丑 戊寅 癸巳 庚申\n"
                               "2\t李四\t2020-05-23 12时\t庚子 辛巳 丙寅 甲午\n"));
    const QJsonObject first = QJsonDocument::fromJson(RunCli({"--show", "1", "--json"}).out.toUtf8()).object();
    const QJsonObject chart = first["saved"].toObject();
    QCOMPARE(chart["sex"].toString(), QString("male"));
    QCOMPARE(chart["note"].toString(), QString("第一次来"));
    QCOMPARE(chart["tags"].toVariant().toStringList(), (QStringList{"客户", "家人"}));
    // The chosen convention is stored under its request name, solar_terms, not as the radio
    // button's label.
    QCOMPARE(chart["birth"].toObject()["pillars"].toString(), QString("solar_terms"));
    QCOMPARE(chart["birth"].toObject()["chart"].toBool(), false);
    const QJsonObject second = QJsonDocument::fromJson(RunCli({"--show", "2", "--json"}).out.toUtf8()).object();
    QCOMPARE(second["saved"].toObject()["birth"].toObject()["chart"].toBool(), true);
    QCOMPARE(second["saved"].toObject()["sex"].toString(), QString("male"));
    QVERIFY(second.contains("input") && second["saved"].toObject().contains("pillars"));

    // The page lists both, newest selected.
    QTreeWidget* list_widget = ShowLibraryPage();
    QCOMPARE(list_widget->topLevelItemCount(), 2);
  }

  // 2001 is not a leap year: the save is refused with a box naming February's 28 days, and the
  // library stays empty.
  void aBirthTheCalendarRejectsIsNotSaved() {
    SetInputs("2001", 2, 29, 0);
    ClickAndAnswer(Child<QPushButton>("Button_SaveChart"),
                   [](TChartDialog* dialog) { FillDialog(dialog, "x", "", ""); });
    QVERIFY(box_text.contains("2月只有28天"));
    QCOMPARE(RunCli({"--list"}).out, QString());
  }

  void importedOnTheCommandLineOpensInTheWindow() {
    QFile file(folder->filePath("in.jsonl"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first record sets nearly every birth option, including the leap month, the place with
    // its clock, the split zi, the minute and the uncertainty. The second sets only the date.
    file.write(R"({"name":"王五","sex":"female","birth":{"calendar":"lunar","year":2020,"month":4,"day":1,"hour":12,)"
               R"("minute":30,"leap_month":true,"place":"乌鲁木齐","clock":"xinjiang","pillars":"solar_terms",)"
               R"("zi":"split","uncertainty_minutes":20},"tags":["历史"]})"
               "\n"
               R"({"name":"赵六","birth":{"calendar":"gregorian","year":1985,"month":2,"day":23,"hour":15}})"
               "\n");
    file.close();
    const CliRun imported = RunCli({"--import", file.fileName()});
    QCOMPARE(imported.exit_code, 0);
    QTreeWidget* list = ShowLibraryPage();
    QCOMPARE(list->topLevelItemCount(), 2);

    // The first row is compared below with what record 1 shows on the command line.
    list->setCurrentItem(list->topLevelItem(0));
    Child<QPushButton>("Button_Open")->click();
    // The query page answers it as velmora-query --show does, after its record's lines.
    QCOMPARE(Child<QTabWidget>("PageControl1")->currentWidget()->objectName(), QString("TabSheet1"));
    QStringList shown = RunCli({"--show", "1"}).out.split('\n', Qt::SkipEmptyParts);
    // Drops the two header lines of --show; the rest must match the query page exactly.
    shown = shown.mid(2);  // 命例 1：王五（女）, 标签：历史
    QCOMPARE(Child<QPlainTextEdit>("Memo2")->toPlainText(), shown.join('\n'));
    // The options page holds the saved options; the chart window shows it.
    QVERIFY(Child<QRadioButton>("RadioButton_NL")->isChecked());
    QVERIFY(Child<QCheckBox>("CheckBox_Leap")->isChecked());
    QVERIFY(Child<QRadioButton>("RadioButton_SolarTerms")->isChecked());
    // Index 1 of the zi list is the split convention.
    QCOMPARE(Child<QComboBox>("ComboBox_Zi")->currentIndex(), 1);
    QCOMPARE(Child<QSpinBox>("SpinBox_Minute")->value(), 30);
    QCOMPARE(Child<QSpinBox>("SpinBox_Uncertainty")->value(), 20);
    QCOMPARE(Child<QComboBox>("ComboBox_Clock")->currentData().toString(), QString("xinjiang"));
    // True solar time is on because the record has a birthplace.
    QVERIFY(Child<QCheckBox>("CheckBox_TrueSolar")->isChecked());
    QCOMPARE(Child<QComboBox>("ComboBox_Place")->currentText(), QString("乌鲁木齐"));
    QVERIFY(Child<QRadioButton>("RadioButton_Female")->isChecked());
    QVERIFY(ChartWindow() && ChartWindow()->isVisible());

    // A chart without a birthplace leaves the place list at a place, not at
    // the longitude typed by hand, and true solar time off.
    list = ShowLibraryPage();
    QTreeWidgetItem* plain = nullptr;
    // The row is found by name in any cell, so the test does not depend on the list's order.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      for (int column = 0; column < list->columnCount(); ++column) {
        if (list->topLevelItem(i)->text(column) == "赵六") plain = list->topLevelItem(i);
      }
    }
    QVERIFY(plain);
    list->setCurrentItem(plain);
    Child<QPushButton>("Button_Open")->click();
    QVERIFY(!Child<QCheckBox>("CheckBox_TrueSolar")->isChecked());
    // Index 0 is a built-in place, not the entry for a longitude typed by hand.
    QCOMPARE(Child<QComboBox>("ComboBox_Place")->currentIndex(), 0);
    QVERIFY(Child<QComboBox>("ComboBox_Place")->currentText() != "手动输入经度");
    QCOMPARE(Child<QLineEdit>("Edit_Longitude")->text(), QString());
  }

  void searchEditDeleteAndUndo() {
    // Each run's arguments are written as one string split at '|'.
    for (const char* args : {"--save|张三|--tag|客户|1985|2|23|15", "--save|李四|--note|老朋友|1990|7|1|0",
                             "--save|王五|--tag|客户|2000|1|1|12"}) {
      QCOMPARE(RunCli(QString(args).split('|')).exit_code, 0);
    }
    QTreeWidget* list = ShowLibraryPage();
    auto* search = Child<QLineEdit>("Edit_Search");
    const struct {
      const char* text;
      QStringList names;
    } searches[] = {{"", {"张三", "李四", "王五"}},
                    {"客户", {"张三", "王五"}},
                    {"朋友", {"李四"}},
                    {"癸巳", {"张三"}},
                    {"日:癸巳", {"张三"}},
                    {"年:癸巳", {}},
                    {"客户 日:癸巳", {"张三"}},
                    {"没有", {}},
                    {"客户 王", {"王五"}},
                    {"朋友  李", {"李四"}},
                    {"客户 朋友", {}}};
    for (const auto& each : searches) {
      search->setText(QString::fromUtf8(each.text));
      QStringList names;
      // Column 1 holds the name.
      for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(1);
      QCOMPARE(names, each.names);
    }
    search->clear();

    // Row 1 is 李四 here, the second record saved.
    list->setCurrentItem(list->topLevelItem(1));
    ClickAndAnswer(Child<QPushButton>("Button_Edit"),
                   [](TChartDialog* dialog) { FillDialog(dialog, "李四（改）", "朋友", "老朋友"); });
    // The edit keeps the id, birth and pillars and replaces the name and tags, the last cell being
    // the tags.
    QCOMPARE(Rows(list).value(1), QString("2\t李四（改）\t1990-07-01 0时\t庚午 壬午 丁卯 庚子\t朋友"));
    QVERIFY(RunCli({"--list", "--tag", "朋友"}).out.startsWith("2\t李四（改）\t"));

    const QStringList before = Rows(list);
    // Undo is disabled before anything has been deleted.
    QVERIFY(!Child<QPushButton>("Button_Undo")->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    Child<QPushButton>("Button_Delete")->click();
    // After the first delete the next row moves up to position 0, so the two deletes remove the
    // first two rows.
    list->setCurrentItem(list->topLevelItem(0));
    Child<QPushButton>("Button_Delete")->click();
    QCOMPARE(Rows(list), before.mid(2));
    // One record is left, so each deletion is already in the file the program reads.
    QCOMPARE(RunCli({"--list"}).out.count('\n'), 1);
    // Undone the last first, each with its id, times and tags.
    Child<QPushButton>("Button_Undo")->click();
    Child<QPushButton>("Button_Undo")->click();
    // Two undos restore every row exactly, ids included, as the comparison with `before` shows.
    QCOMPARE(Rows(list), before);
    QVERIFY(!Child<QPushButton>("Button_Undo")->isEnabled());
    QVERIFY(RunCli({"--list", "--tag", "客户"}).out.startsWith("1\t张三\t"));
  }

  // A page at a time: 更多 lists the next, after the last listed.
  void aLargeLibraryIsListedAPageAtATime() {
    QFile file(folder->filePath("many.jsonl"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1005 records, their years cycling through 1901 to 2050 so that every birth can be read.
    for (int i = 0; i < 1005; ++i) {
      file.write(QString(R"({"name":"人%1","birth":{"calendar":"gregorian","year":%2,"month":1,"day":1,"hour":0}})"
                         "\n")
                     .arg(i)
                     .arg(1901 + i % 150)
                     .toUtf8());
    }
    file.close();
    QCOMPARE(RunCli({"--import", file.fileName()}).exit_code, 0);
    QTreeWidget* list = ShowLibraryPage();
    // The first page holds 1000 rows, so five are left for 更多.
    QCOMPARE(list->topLevelItemCount(), 1000);
    QCOMPARE(list->topLevelItem(999)->text(1), QString("人999"));
    QVERIFY(Child<QPushButton>("Button_More")->isVisible());
    Child<QPushButton>("Button_More")->click();
    QCOMPARE(list->topLevelItemCount(), 1005);
    QCOMPARE(list->topLevelItem(1004)->text(1), QString("人1004"));
    QVERIFY(!Child<QPushButton>("Button_More")->isVisible());
    // Words the page checks itself: the pages go on until one is full.
    Child<QLineEdit>("Edit_Search")->setText("人 100");
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(1);
    QCOMPARE(names, (QStringList{"人100", "人1000", "人1001", "人1002", "人1003", "人1004"}));
  }

  // A file that is not a library: the page says why once, not again at
  // every keystroke of the search, and the file is left as it was.
  void aFileThatIsNotALibraryIsRefusedOnce() {
    // Overwrites the library path with plain CSV text before the page first opens it.
    QFile text(folder->filePath("charts.db"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("name,birth\n");
    text.close();
    QStringList boxes;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes << box->text();
        box->accept();
      }
    });
    watcher.start(10);
    ShowLibraryPage();
    // QTRY_COMPARE waits until the one box has appeared and been closed by the watcher.
    QTRY_COMPARE(boxes.size(), 1);
    Child<QLineEdit>("Edit_Search")->setText("张");
    Child<QLineEdit>("Edit_Search")->setText("张三");
    // Gives the watcher several ticks to catch any box the two searches might raise.
    QTest::qWait(50);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains("不是"));
    QCOMPARE(Child<QTreeWidget>("List_Charts")->topLevelItemCount(), 0);
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The refused file's contents are unchanged after the page and its searches.
    QCOMPARE(text.readAll(), QByteArray("name,birth\n"));
  }

  void optionsAreRememberedBetweenRuns() {
    QSettings settings(QStringLiteral("velmora"), QStringLiteral("velmora"));
    // Test mode puts the settings file under a .qttest path; the check stops the test from
    // clearing the real settings.
    QVERIFY(settings.fileName().contains(".qttest"));  // the test's own, not the user's
    settings.clear();
    settings.sync();
    // Nothing kept yet: the form's defaults.
    form->RestoreOptions();
    QVERIFY(Child<QRadioButton>("RadioButton_GL")->isChecked());
    QCOMPARE(Child<QComboBox>("ComboBox_Clock")->currentIndex(), 0);

    Child<QRadioButton>("RadioButton_NL")->setChecked(true);
    Child<QCheckBox>("CheckBox_Leap")->setChecked(true);
    Child<QRadioButton>("RadioButton_SolarTerms")->setChecked(true);
    Child<QComboBox>("ComboBox_Zi")->setCurrentIndex(1);
    Child<QSpinBox>("SpinBox_Minute")->setValue(42);
    Child<QSpinBox>("SpinBox_Uncertainty")->setValue(15);
    auto* clock = Child<QComboBox>("ComboBox_Clock");
    clock->setCurrentIndex(clock->findData(QString("utc8")));
    Child<QCheckBox>("CheckBox_TrueSolar")->setChecked(true);
    auto* place = Child<QComboBox>("ComboBox_Place");
    // The place entry whose data is -1 stands for a longitude typed by hand.
    place->setCurrentIndex(place->findData(-1));
    Child<QLineEdit>("Edit_Longitude")->setText("-74.5");
    Child<QRadioButton>("RadioButton_Female")->setChecked(true);
    auto* sets = Child<QComboBox>("ComboBox_Shensha");
    // The last rule set in the list is 不列.
    sets->setCurrentIndex(sets->count() - 1);  // 不列
    form->KeepOptions();

    // A new form, never shown, reads back what KeepOptions stored; the old form is destroyed by
    // the assignment.
    form = std::make_unique<TForm1>();
    form->RestoreOptions();
    QVERIFY(Child<QRadioButton>("RadioButton_NL")->isChecked());
    QVERIFY(Child<QCheckBox>("CheckBox_Leap")->isChecked());
    QVERIFY(Child<QRadioButton>("RadioButton_SolarTerms")->isChecked());
    QCOMPARE(Child<QComboBox>("ComboBox_Zi")->currentIndex(), 1);
    QCOMPARE(Child<QSpinBox>("SpinBox_Minute")->value(), 42);
    QCOMPARE(Child<QSpinBox>("SpinBox_Uncertainty")->value(), 15);
    QCOMPARE(Child<QComboBox>("ComboBox_Clock")->currentData().toString(), QString("utc8"));
    QVERIFY(Child<QCheckBox>("CheckBox_TrueSolar")->isChecked());
    QCOMPARE(Child<QComboBox>("ComboBox_Place")->currentData().toInt(), -1);
    // Restoring the hand-typed place enables the longitude field again.
    QVERIFY(Child<QLineEdit>("Edit_Longitude")->isEnabled());
    QCOMPARE(Child<QLineEdit>("Edit_Longitude")->text(), QString("-74.5"));
    QVERIFY(Child<QRadioButton>("RadioButton_Female")->isChecked());
    QCOMPARE(Child<QComboBox>("ComboBox_Shensha")->currentText(), QString("不列"));
    // The month list names the lunar months, as choosing 农历 by hand does.
    QCOMPARE(Child<QComboBox>("ComboBox_D")->count(), 30);
    // Clears the settings again so later tests start from the defaults.
    QSettings(QStringLiteral("velmora"), QStringLiteral("velmora")).clear();
  }
};

// QTEST_MAIN makes the QApplication and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LibraryWindowTest)
#include "library_window_test.moc"
