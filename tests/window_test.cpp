// The main window, offscreen: its controls as defined, the query through its
// controls, the messages, the links and the exit button.

#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>

#include "app/app_look.h"
#include "app/tchartform.h"
#include "app/tfindform.h"
#include "app/tform1.h"
#include "app/web_links.h"
#include "query/version.h"

namespace {

// Built from the library's version text using its explicit length, so no terminating null is
// needed. The window title, the hidden version box and every link address end with it.
const QString kVersion = QString::fromUtf8(velmora::kVersion.data(), qsizetype(velmora::kVersion.size()));

// The plain query's nine lines for 1985-02-23 15:00. Tests compare the whole memo with these
// joined by '\n', so the memo must hold exactly these lines with no trailing newline. The index
// used with section() counts from zero: section 5 is the 八字 line, and section 9 is a tenth line
// that some options add.
const QStringList kWorkedExample = {"查询结果：",
                                    "公历：1985年2月23日（星期六）15点",
                                    "农历：乙丑年正月初四日申时",
                                    "五行缺：什么都不缺",
                                    "春节：2月20日 节前：甲子年 节后：乙丑年",
                                    "八字：乙丑　戊寅　癸巳　庚申",
                                    "五行：木土　土木　水火　金金",
                                    "方位：东中　中东　北南　西西",
                                    "生肖：牛"};

// Gives the numbers from first to last as text, both ends included: Numbers(0, 23) gives "0" to
// "23", 24 items. When first is greater than last the list is empty.
QStringList Numbers(int first, int last) {
  QStringList items;
  for (int i = first; i <= last; ++i) items << QString::number(i);
  return items;
}

}  // namespace

// Collects the addresses the window asks the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Each open call appends, so a button that opened two addresses would leave two entries. The
  // link test clears the list before every click.
  QList<QUrl> urls;
 public slots:
  // QDesktopServices finds this by the name "open", so it must stay a slot that takes one const
  // QUrl&.
  void open(const QUrl& url) { urls << url; }
};

// Each test function gets a new TForm1 from init(), which cleanup() destroys afterwards. Options a
// test sets on the form therefore do not reach the next test. The look applied in initTestCase()
// stays for the whole run.
class WindowTest : public QObject {
  Q_OBJECT

  template <class T>
  T* Child(const char* name) {
    // findChild searches every descendant by object name. qFatal ends the whole run, not just the
    // current test, so a renamed control stops every test that asks for it.
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }

  // The three lists cannot be edited, so setCurrentText only selects an item whose text matches.
  // Text that matches no item leaves the old choice in place. For example, "四" only matches once
  // the lunar month names are loaded.
  void SetInputs(const QString& year, const QString& month, const QString& day, const QString& hour) {
    Child<QLineEdit>("Edit_Y")->setText(year);
    Child<QComboBox>("ComboBox_M")->setCurrentText(month);
    Child<QComboBox>("ComboBox_D")->setCurrentText(day);
    Child<QComboBox>("ComboBox_T")->setCurrentText(hour);
  }

  // Presses the query button; a message box that opens is read and closed.
  void Query() {
    // Both are cleared so that a query which opens no box leaves box_text empty;
    // queryShowsTheNineLines relies on this.
    box_title.clear();
    box_text.clear();
    // The warning box runs its own event loop inside the button's click. This timer, polling every
    // 10 ms, is what reads and closes the box so that click() can return. It stops when it goes
    // out of scope at the end of Query.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [this] {
      // Only a QMessageBox is read and accepted; any other modal window is left open.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_title = box->windowTitle();
        box_text = box->text();
        box_icon = box->icon();
        box_buttons.clear();
        for (QAbstractButton* button : box->buttons()) box_buttons << button->text();
        box_frame = box->frameGeometry();
        // Accepting the box ends its loop, and the query's click handler then runs to its end.
        box->accept();
      }
    });
    watcher.start(10);
    // click() runs the query synchronously, so the memo and the box fields are final when Query
    // returns.
    Child<QPushButton>("Button3")->click();
  }

  // The years the chart shows for its chosen decade.
  static QStringList YearsShown(TChartForm* chart) {
    // Reads the cells Luck_Year0 to Luck_Year9 in order.
    QStringList years;
    for (int i = 0; i < 10; ++i) {
      // A missing or hidden cell is skipped, so the list can hold fewer than ten years. The
      // caller's value(i) then gives an empty string rather than failing.
      if (auto* cell = chart->findChild<QLabel*>(QString("Luck_Year%1").arg(i)); cell && cell->isVisible()) {
        years << cell->text();
      }
    }
    // For the decade after ChooseDecade(1) in the 1985 male chart, the list runs from "1991" to
    // "2000".
    return years;
  }

  // Recreated before each test function and destroyed after it.
  std::unique_ptr<TForm1> form;
  // The title of the last message box that Query's timer read.
  QString box_title;
  // The text of that box. Tests compare it with the exact wording of the rejection.
  QString box_text;
  // The box's icon. It is not cleared between queries, so it only means something after a box has
  // opened.
  QMessageBox::Icon box_icon = QMessageBox::NoIcon;
  // The texts of the box's buttons, in the box's order.
  QStringList box_buttons;
  // The box's outer frame, checked against the screen's available area.
  QRect box_frame;

 private slots:
  // The program's own start-up look, Qt's Chinese texts included.
  void initTestCase() { ApplyAppLook(*qApp); }

  // Runs before each test function. Visibility checks such as isVisible() only hold after show().
  void init() {
    form = std::make_unique<TForm1>();
    form->show();
    // Waiting for exposure lets geometry and visibility settle before any comparison.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  // Destroying the form also destroys its child controls; tests that open other windows close
  // those windows themselves.
  void cleanup() { form.reset(); }

  // SoftCode and SoftName come from the application headers; SoftCode ("Tarquil") is also part of
  // each link address.
  void captionsAndStartPage() {
    QCOMPARE(form->objectName(), QString("Form1"));
    QCOMPARE(form->windowTitle(), "Velmora" + kVersion);
    QCOMPARE(SoftCode, QString("Tarquil"));
    QCOMPARE(SoftName, QString("Velmora"));
    auto* pages = Child<QTabWidget>("PageControl1");
    // Five pages, opening on the first (TabSheet1).
    QCOMPARE(pages->count(), 5);
    QCOMPARE(pages->tabText(0), QString("Velmora"));
    QCOMPARE(pages->tabText(1), QString("关于"));
    QCOMPARE(pages->tabText(2), QString("选项"));
    QCOMPARE(pages->tabText(3), QString("命例"));
    QCOMPARE(pages->tabText(4), QString("黄历"));
    QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet1"));
    QCOMPARE(pages->widget(1)->objectName(), QString("TabSheet2"));
  }

  // The size, the minimum and the maximum are all 506×377, so the window cannot be resized. It has
  // no maximise button but keeps minimise and the system menu.
  void windowIsFixedWithoutMaximise() {
    QCOMPARE(form->size(), QSize(506, 377));
    QCOMPARE(form->minimumSize(), QSize(506, 377));
    QCOMPARE(form->maximumSize(), QSize(506, 377));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(form->font().family(), QString("Tahoma"));
    QCOMPARE(form->font().pointSize(), 8);
  }

  // Each row's tag is the control's object name. controlsAsDefined looks the control up by that
  // tag.
  void controlsAsDefined_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    // visible defaults to true. Label1 sits on the second page, which is not the current one at
    // start, so isVisible() reports false for it.
    const auto row = [](const char* name, const char* kind, const char* parent, QRect geometry, const QString& caption,
                        bool visible = true) {
      QTest::newRow(name) << QString(kind) << QString(parent) << geometry << caption << visible;
    };
    // The bar starts at y 358 and is 19 high, ending at 377, the window's height.
    row("StatusBar1", "QStatusBar", "Form1", {0, 358, 506, 19}, "");
    row("Button1", "QPushButton", "Form1", {423, 327, 75, 25}, "退出");
    row("Edit_SoftVer", "QLineEdit", "Form1", {377, 358, 121, 21}, kVersion, false);
    row("Button2", "QPushButton", "Form1", {333, 327, 75, 25}, "软件更新");
    row("PageControl1", "QTabWidget", "Form1", {0, 0, 506, 321}, "");
    row("GroupBox1", "QGroupBox", "TabSheet1", {0, 0, 498, 65}, "输入出生的公历时间：");
    row("Label2", "QLabel", "GroupBox1", {16, 32, 237, 13}, "");
    row("Edit_Y", "QLineEdit", "GroupBox1", {32, 28, 57, 21}, "");
    row("Button3", "QPushButton", "GroupBox1", {329, 26, 75, 25}, "查询");
    row("ComboBox_T", "QComboBox", "GroupBox1", {259, 28, 54, 21}, "0");
    row("ComboBox_M", "QComboBox", "GroupBox1", {109, 28, 54, 21}, "1");
    row("ComboBox_D", "QComboBox", "GroupBox1", {183, 28, 54, 21}, "1");
    row("GroupBox2", "QGroupBox", "TabSheet1", {0, 65, 498, 224}, "结果");
    row("Memo2", "QPlainTextEdit", "GroupBox2", {2, 15, 494, 207}, "");
    row("Label1", "QLabel", "TabSheet2", {168, 128, 138, 42}, "维尔莫拉工作室", false);
    row("Button4", "QPushButton", "Form1", {8, 327, 105, 25}, "公历农历查询");
    row("Button5", "QPushButton", "Form1", {119, 327, 105, 25}, "姓名五行查询");
  }

  void controlsAsDefined() {
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    // The data tag of the current row names the control.
    QWidget* control = form->findChild<QWidget*>(QString(QTest::currentDataTag()));
    QVERIFY(control);
    // The class name is compared exactly, so a subclass of the expected kind would fail.
    QCOMPARE(control->metaObject()->className(), kind.toLatin1());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->isVisible(), visible);
    QString shown;
    if (auto* button = qobject_cast<QPushButton*>(control)) shown = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) shown = edit->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) shown = group->title();
    // For labels only the first word of the first line is compared. For Label1 that is its caption
    // before any space or line break.
    if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text().section('\n', 0, 0).section(' ', 0, 0);
    if (auto* list = qobject_cast<QComboBox*>(control)) shown = list->currentText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) shown = memo->toPlainText();
    // Exactly one of the casts above matches any listed control. A kind not listed leaves shown
    // empty.
    QCOMPARE(shown, caption);
  }

  // The lists start at index 0, so an untouched form queries 1月1日0时. Because they are not
  // editable, no value outside the list can be entered.
  void listsOfferTheirItemsOnly() {
    const struct {
      const char* name;
      QStringList items;
    } lists[] = {{"ComboBox_M", Numbers(1, 12)}, {"ComboBox_D", Numbers(1, 31)}, {"ComboBox_T", Numbers(0, 23)}};
    for (const auto& list : lists) {
      auto* combo = Child<QComboBox>(list.name);
      QVERIFY(!combo->isEditable());
      QCOMPARE(combo->currentIndex(), 0);
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
      QCOMPARE(items, list.items);
    }
    auto* memo = Child<QPlainTextEdit>("Memo2");
    // The result box stays editable, wraps at its width and shows no scroll bars.
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(Child<QLabel>("Label1")->wordWrap());
    QVERIFY(Child<QLabel>("Label1")->text().contains("velmora.example"));
  }

  // 年 月 日 时 each stand just left of their input, whatever the font.
  void inputCaptionsStandLeftOfTheirInputs() {
    auto* group = Child<QGroupBox>("GroupBox1");
    const struct {
      const char* label;
      const char* text;
      const char* input;
    } pairs[] = {{"Label2_Y", "年", "Edit_Y"},
                 {"Label2_M", "月", "ComboBox_M"},
                 {"Label2_D", "日", "ComboBox_D"},
                 {"Label2_T", "时", "ComboBox_T"}};
    // The right edge of the previous input. Each caption must start at or past it, so the captions
    // go left to right without overlapping the inputs before them.
    int previous_right = 0;
    for (const auto& pair : pairs) {
      auto* label = Child<QLabel>(pair.label);
      QCOMPARE(label->text(), QString(pair.text));
      QVERIFY(label->alignment() & Qt::AlignRight);
      QWidget* input = Child<QWidget>(pair.input);
      // The label's box is mapped into the group's coordinates, the same ones the input's geometry
      // uses, since the inputs are children of GroupBox1.
      const QRect box(label->mapTo(group, QPoint(0, 0)), label->size());
      // QRect::right() is left + width - 1, so adding 1 gives the first pixel past the caption.
      // The input must start between 0 and 8 pixels after it.
      const int gap = input->x() - (box.right() + 1);
      QVERIFY2(gap >= 0 && gap <= 8, pair.label);
      QVERIFY2(box.left() >= previous_right, pair.label);
      // The caption's text must fit inside its box in the font actually used.
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= box.width(), pair.label);
      // The caption and its input must overlap vertically, so they share a row.
      QVERIFY(box.top() < input->geometry().bottom() && box.bottom() > input->y());
      previous_right = input->geometry().right();
    }
  }

  // "qt_tabwidget_tabbar" is the object name Qt gives a QTabWidget's own tab bar.
  void tabOrderFollowsTheDefinition() {
    const QStringList expected = {"Button1",
                                  "Button2",
                                  "qt_tabwidget_tabbar",
                                  "Edit_Y",
                                  "Button3",
                                  "ComboBox_T",
                                  "ComboBox_M",
                                  "ComboBox_D",
                                  "Button_Find",
                                  "Button_SaveChart",
                                  "Memo2",
                                  "RadioButton_GL",
                                  "RadioButton_NL",
                                  "CheckBox_Leap",
                                  "ComboBox_Range",
                                  "RadioButton_LunarMonths",
                                  "RadioButton_SolarTerms",
                                  "ComboBox_Zi",
                                  "SpinBox_Minute",
                                  "SpinBox_Uncertainty",
                                  "ComboBox_Clock",
                                  "CheckBox_TrueSolar",
                                  "ComboBox_Place",
                                  "Edit_Longitude",
                                  "RadioButton_Male",
                                  "RadioButton_Female",
                                  "RadioButton_NoLuck",
                                  "Button_Chart",
                                  "Button4",
                                  "Button5"};
    QStringList order;
    QWidget* widget = Child<QWidget>("Button1");
    // The focus chain is circular, so the 200-step cap ends the walk if some expected name is
    // never found. Widgets not in the list are skipped, and only the first visit of each name
    // counts, so only the relative order of the listed controls is checked.
    for (int steps = 0; steps < 200 && order.size() < expected.size(); ++steps, widget = widget->nextInFocusChain()) {
      if (expected.contains(widget->objectName()) && !order.contains(widget->objectName()))
        order << widget->objectName();
    }
    QCOMPARE(order, expected);
  }

  void queryShowsTheNineLines() {
    SetInputs("1985", "2", "23", "15");
    Query();
    QCOMPARE(Child<QPlainTextEdit>("Memo2")->toPlainText(), kWorkedExample.join('\n'));
    // A successful query must open no message box.
    QVERIFY(box_text.isEmpty());
  }

  void enterInTheYearBoxQueries() {
    SetInputs("1985", "2", "23", "15");
    Child<QLineEdit>("Edit_Y")->setFocus();
    // Return in the year box runs the query without pressing the button; no box opens here, so no
    // watcher is needed.
    QTest::keyClick(Child<QLineEdit>("Edit_Y"), Qt::Key_Return);
    QCOMPARE(Child<QPlainTextEdit>("Memo2")->toPlainText(), kWorkedExample.join('\n'));
  }

  void secondPressShowsTheResultOnce() {
    SetInputs("1985", "2", "23", "15");
    Query();
    // The second press must replace the result, not append a second copy.
    Query();
    QCOMPARE(Child<QPlainTextEdit>("Memo2")->toPlainText(), kWorkedExample.join('\n'));
  }

  void failedQueryLeavesOneEmptyLineAndSaysWhy_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("message");
    // An empty year, text, a fraction and script-like text all fail the same year-range check and
    // give the same message.
    QTest::newRow("empty year") << QStringList{"", "1", "1", "0"} << "年应在1901—2050之间。重新输入！";
    QTest::newRow("4/31") << QStringList{"1985", "4", "31", "0"} << "4月只有30天。重新输入！";
    QTest::newRow("2/29/2001") << QStringList{"2001", "2", "29", "0"} << "2001年是平年，2月只有28天。重新输入！";
    QTest::newRow("not a number") << QStringList{"abc", "1", "1", "0"} << "年应在1901—2050之间。重新输入！";
    QTest::newRow("fraction") << QStringList{"1985.5", "1", "1", "0"} << "年应在1901—2050之间。重新输入！";
    QTest::newRow("hostile") << QStringList{"\";alert(1);//", "1", "1", "0"} << "年应在1901—2050之间。重新输入！";
  }

  void failedQueryLeavesOneEmptyLineAndSaysWhy() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, message);
    SetInputs("1985", "2", "23", "15");
    // A valid result is shown first, so the test also proves that a failure clears it.
    Query();  // a result first: the failure must not leave it on screen
    SetInputs(inputs[0], inputs[1], inputs[2], inputs[3]);
    Query();
    auto* memo = Child<QPlainTextEdit>("Memo2");
    // An empty document still has one block. blockCount() of 1 means the memo holds nothing at
    // all, not even a line break.
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(memo->blockCount(), 1);
    QCOMPARE(box_title, QString("Velmora"));
    QCOMPARE(box_text, message);
    QCOMPARE(box_icon, QMessageBox::Warning);
    QCOMPARE(box_buttons, QStringList{"确定"});
  }

  // The year box takes any length; the box echoes a megabyte year shortened
  // and still fits the screen.
  void longYearIsShortenedInTheBox() {
    // "2001" plus 1 << 20 = 1,048,576 spaces is 1,048,580 characters. The box keeps the first 24
    // (the digits and 20 spaces), then "…" and the total.
    const QString year = "2001" + QString(1 << 20, ' ');
    SetInputs(year, "2", "29", "0");
    Query();
    QCOMPARE(box_text, "2001" + QString(20, ' ') + "…（共1048580个字符）年是平年，2月只有28天。重新输入！");
    // The whole frame, title bar included, must lie inside the screen's available area.
    QVERIFY(form->screen()->availableGeometry().contains(box_frame));
    QCOMPARE(box_buttons, QStringList{"确定"});
  }

  void inputsAndButtonsHaveChineseAccessibleNames() {
    const struct {
      const char* control;
      const char* name;
    } expected[] = {{"Edit_Y", "年份"},
                    {"ComboBox_M", "月"},
                    {"ComboBox_D", "日"},
                    {"ComboBox_T", "时"},
                    {"Button3", "查询"},
                    {"Memo2", "查询结果"},
                    {"Button1", "退出"},
                    {"Button2", "软件更新"},
                    {"Button4", "公历农历查询"},
                    {"Button5", "姓名五行查询"},
                    {"RadioButton_GL", "输入公历日期"},
                    {"RadioButton_NL", "输入农历日期"},
                    {"CheckBox_Leap", "农历闰月"},
                    {"RadioButton_LunarMonths", "八字按农历月排"},
                    {"RadioButton_SolarTerms", "八字按节气排"},
                    {"SpinBox_Minute", "出生分钟"},
                    {"CheckBox_TrueSolar", "按真太阳时排时柱"},
                    {"ComboBox_Place", "出生地"},
                    {"Edit_Longitude", "出生地经度"},
                    {"ComboBox_Zi", "子时"},
                    {"SpinBox_Uncertainty", "出生时间的误差（分钟）"},
                    {"ComboBox_Clock", "时钟"},
                    {"RadioButton_Male", "乾造（男）"},
                    {"RadioButton_Female", "坤造（女）"},
                    {"RadioButton_NoLuck", "不排大运"},
                    {"Button_Chart", "打开命盘"}};
    // For most controls the accessible interface gives the same name as accessibleName().
    for (const auto& [control, name] : expected) {
      QWidget* widget = Child<QWidget>(control);
      QCOMPARE(widget->accessibleName(), QString(name));
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      QVERIFY2(accessible, control);
      // Lists are checked through the labels tied to them by the Label relation, not through their
      // own accessible name.
      if (qobject_cast<QComboBox*>(widget)) {
        // Qt on Linux names a list by its current item; a reader announces the
        // labels tied to it: its group's caption and its own caption.
        QStringList labels;
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
          // The full-width colon is removed so that a caption such as "月：" compares equal to the
          // expected name.
          labels << label->text(QAccessible::Name).remove(QChar(u'：'));
        }
        QVERIFY2(labels.contains(name), qPrintable(labels.join(',')));
      } else {
        QCOMPARE(accessible->text(QAccessible::Name), QString(name));
      }
    }
  }

  // The options page: defaults that leave the query as it was, lunar input,
  // pillars by the solar terms with a minute, and the way back.
  void optionsPageChangesTheQuery() {
    auto* memo = Child<QPlainTextEdit>("Memo2");
    QVERIFY(Child<QRadioButton>("RadioButton_GL")->isChecked());
    QVERIFY(Child<QRadioButton>("RadioButton_LunarMonths")->isChecked());
    // The leap-month box only applies to lunar input and starts disabled.
    QVERIFY(!Child<QCheckBox>("CheckBox_Leap")->isEnabled());
    // "不详" is the spin box's text when no minute is given.
    QCOMPARE(Child<QSpinBox>("SpinBox_Minute")->text(), QString("不详"));

    // In lunar mode the group caption changes, the months are named 正 to 腊, and a month has at
    // most 30 days.
    Child<QRadioButton>("RadioButton_NL")->click();
    QCOMPARE(Child<QGroupBox>("GroupBox1")->title(), QString("输入出生的农历时间："));
    QCOMPARE(Child<QComboBox>("ComboBox_M")->itemText(0), QString("正"));
    QCOMPARE(Child<QComboBox>("ComboBox_M")->itemText(11), QString("腊"));
    QCOMPARE(Child<QComboBox>("ComboBox_D")->count(), 30);
    Child<QCheckBox>("CheckBox_Leap")->click();
    SetInputs("2020", "四", "1", "12");
    Query();
    // Lines two and three: 闰四月初一 of 2020 is 2020-05-23.
    QCOMPARE(memo->toPlainText().section('\n', 1, 2),
             QString("公历：2020年5月23日（星期六）12点\n农历：庚子年闰四月初一日午时"));
    SetInputs("2021", "四", "1", "12");
    Query();
    // The same choice in a year with no 闰四月 is refused with its own message.
    QCOMPARE(box_text, QString("2021年没有闰四月。"));

    Child<QRadioButton>("RadioButton_GL")->click();
    QCOMPARE(Child<QGroupBox>("GroupBox1")->title(), QString("输入出生的公历时间："));
    QCOMPARE(Child<QComboBox>("ComboBox_M")->itemText(1), QString("2"));
    QCOMPARE(Child<QComboBox>("ComboBox_D")->count(), 31);
    QVERIFY(!Child<QCheckBox>("CheckBox_Leap")->isEnabled());

    Child<QRadioButton>("RadioButton_SolarTerms")->click();
    // 5:00 on 1985-02-04 is before 立春 at 5:12, so a tenth line gives the pillars on both sides of
    // that moment.
    SetInputs("1985", "2", "4", "5");
    Query();
    QCOMPARE(memo->toPlainText().split('\n').size(), 10);
    QVERIFY(memo->toPlainText().endsWith("5:12前为甲子年丁丑月，5:12起为乙丑年戊寅月（按节气排）"));
    Child<QSpinBox>("SpinBox_Minute")->setValue(30);
    Query();
    QVERIFY(memo->toPlainText().contains("八字：乙丑　戊寅　甲戌　丁卯"));
    // The minute, which the nine lines do not show, on the clock's line.
    QVERIFY(
        memo->toPlainText().endsWith("节令：立春 1985年2月4日5:12起 寅月（按节气排）\n时钟：北京时间（UTC+8）5:30"));

    Child<QRadioButton>("RadioButton_LunarMonths")->click();
    SetInputs("1985", "2", "23", "15");
    Query();
    // With the minute still at 30, pillars by lunar months give exactly the nine plain lines
    // again.
    QCOMPARE(memo->toPlainText(), kWorkedExample.join('\n'));
  }

  // 年份范围: 1901—2050 keeps the plain query and its message; 1645—2200
  // reads a Qing-period birth, the query otherwise as plain.
  void yearRangeChoiceWidensTheQuery() {
    auto* memo = Child<QPlainTextEdit>("Memo2");
    auto* range = Child<QComboBox>("ComboBox_Range");
    QCOMPARE(range->currentText(), QString("1901—2050"));
    SetInputs("1711", "9", "25", "0");
    Query();
    QCOMPARE(box_text, QString("年应在1901—2050之间。重新输入！"));
    // The second choice widens the range to 1645—2200, so the 1711 birth refused just above is now
    // read.
    range->setCurrentIndex(1);
    QCOMPARE(range->currentText(), QString("1645—2200"));
    Query();
    QCOMPARE(memo->toPlainText().section('\n', 5, 5), QString("八字：辛卯　丁酉　庚午　丙子"));
    // One day before the wide range's first day is refused with the wide range's message.
    SetInputs("1645", "1", "27", "12");
    Query();
    QCOMPARE(box_text, QString("日期应在1645年1月28日至2200年12月31日之间。重新输入！"));
    range->setCurrentIndex(0);
  }

  // True solar time: the place list and the hand-typed longitude.
  void birthplaceGivesTrueSolarTime() {
    auto* memo = Child<QPlainTextEdit>("Memo2");
    auto* places = Child<QComboBox>("ComboBox_Place");
    // The place list stays disabled until true solar time is chosen. The longitude box only opens
    // for the last entry.
    QVERIFY(!places->isEnabled());
    QCOMPARE(places->itemText(places->count() - 1), QString("手动输入经度"));
    Child<QCheckBox>("CheckBox_TrueSolar")->click();
    QVERIFY(places->isEnabled());
    QVERIFY(!Child<QLineEdit>("Edit_Longitude")->isEnabled());

    places->setCurrentText("乌鲁木齐");
    SetInputs("1985", "2", "23", "15");
    Query();
    // Section 9 onwards is the tenth line. The clock reads 15:00 at 87.60°E, but the true solar
    // time is 12:36, so the hour pillar is 戊午 instead of the plain 庚申.
    QCOMPARE(memo->toPlainText().section('\n', 9),
             QString("真太阳时：1985年2月23日12:36（乌鲁木齐 东经87.60°，北京时间15:00）"));
    QCOMPARE(memo->toPlainText().section('\n', 5, 5), QString("八字：乙丑　戊寅　癸巳　戊午"));
    auto* clocks = Child<QComboBox>("ComboBox_Clock");
    QCOMPARE(clocks->currentIndex(), 0);
    // The Xinjiang clock is found by its item data "xinjiang", not by its position.
    clocks->setCurrentIndex(clocks->findData("xinjiang"));
    SetInputs("1985", "2", "23", "13");
    Query();
    QVERIFY(memo->toPlainText().endsWith("新疆时间13:00）"));
    clocks->setCurrentIndex(0);

    places->setCurrentIndex(places->count() - 1);
    QVERIFY(Child<QLineEdit>("Edit_Longitude")->isEnabled());
    // A value out of range, a value with a prefix and an empty box are each refused with the same
    // message, and the memo is emptied.
    for (const QString& typed : {QString("200"), QString("东经87"), QString()}) {
      Child<QLineEdit>("Edit_Longitude")->setText(typed);
      Query();
      QCOMPARE(box_text, QString("经度应为-180到180之间的数，东经为正，西经为负。"));
      QCOMPARE(memo->toPlainText(), QString());
    }
    Child<QLineEdit>("Edit_Longitude")->setText("126.65");
    SetInputs("1985", "2", "23", "15");
    Query();
    QVERIFY(memo->toPlainText().endsWith("真太阳时：1985年2月23日15:13（东经126.65°，北京时间15:00）"));
  }

  // The 子 hour, the clock and the uncertainty on the options page.
  void optionsPageReadsTheClockAndTheHour() {
    auto* memo = Child<QPlainTextEdit>("Memo2");
    // The clock list has six entries.
    QCOMPARE(Child<QComboBox>("ComboBox_Clock")->count(), 6);
    // With the second 子时 choice, a 23:00 birth keeps the day pillar 癸巳 while its hour pillar is
    // 甲子.
    Child<QComboBox>("ComboBox_Zi")->setCurrentIndex(1);
    SetInputs("1985", "2", "23", "23");
    Query();
    QCOMPARE(memo->toPlainText().section('\n', 5, 5), QString("八字：乙丑　戊寅　癸巳　甲子"));
    Child<QComboBox>("ComboBox_Zi")->setCurrentIndex(0);
    Child<QRadioButton>("RadioButton_SolarTerms")->click();
    // With 30 minutes of uncertainty, 5:00 is within reach of 立春 at 5:12, so the last line names
    // the pillars from 05:12 on.
    Child<QSpinBox>("SpinBox_Uncertainty")->setValue(30);
    SetInputs("1985", "2", "4", "5");
    Query();
    QVERIFY(memo->toPlainText().endsWith("出生时间前后30分钟内：1985-02-04 05:12起八字为乙丑　戊寅　甲戌　丁卯"));
  }

  // The first clock is the time as entered: inside a daylight-saving period
  // the hour is not moved, and a note beside the result offers Beijing
  // time, the entry that takes daylight saving off.
  void clockListTellsTheTimeAsEnteredFromBeijingTime() {
    auto* memo = Child<QPlainTextEdit>("Memo2");
    auto* clocks = Child<QComboBox>("ComboBox_Clock");
    auto* note = Child<QLabel>("Label_DstNote");
    QCOMPARE(clocks->currentIndex(), 0);
    QVERIFY(clocks->currentText().contains("不去夏令时"));
    // The first clock has no item data; the second carries "beijing".
    QVERIFY(!clocks->currentData().isValid());
    QCOMPARE(clocks->itemData(1).toString(), QString("beijing"));
    QVERIFY(clocks->itemText(1).contains("去夏令时"));

    // 23:00 on 1988-06-05 falls in the 1988 daylight-saving period. Taken as entered it is 子时 of
    // the next lunar day (廿二). The result does not mention daylight saving, but the note appears.
    SetInputs("1988", "6", "5", "23");
    Query();
    QCOMPARE(memo->toPlainText().section('\n', 2, 2), QString("农历：戊辰年四月廿二日子时"));
    QCOMPARE(memo->toPlainText().section('\n', 5, 5), QString("八字：戊辰　丁巳　壬辰　庚子"));
    QVERIFY(!note->isHidden());
    QVERIFY(!memo->toPlainText().contains("夏令时"));

    // The note's handler is called by name, so it must stay a slot or invokable. It switches to
    // Beijing time and queries again: 23:00 less the saved hour is 22:00, giving 亥时 on 廿一.
    QMetaObject::invokeMethod(form.get(), "Label_DstNoteClick");
    QCOMPARE(clocks->currentData().toString(), QString("beijing"));
    QCOMPARE(memo->toPlainText().section('\n', 2, 2), QString("农历：戊辰年四月廿一日亥时"));
    QCOMPARE(memo->toPlainText().section('\n', 5, 5), QString("八字：戊辰　丁巳　辛卯　己亥"));
    QVERIFY(note->isHidden());

    // Outside daylight saving the time as entered needs no note.
    clocks->setCurrentIndex(0);
    // December 1988 is outside the daylight-saving period, so the note stays hidden.
    SetInputs("1988", "12", "5", "23");
    Query();
    QVERIFY(note->isHidden());
  }

  // The chart opens in its own window, follows the queries, and shows a
  // decade's years.
  void chartOpensAndFollowsTheQueries() {
    Child<QRadioButton>("RadioButton_Male")->click();
    SetInputs("1985", "2", "23", "15");
    Child<QPushButton>("Button_Chart")->click();
    // The last TChartForm among the top-level windows is taken as the chart.
    TChartForm* chart = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* form = qobject_cast<TChartForm*>(window)) chart = form;
    }
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->windowTitle(), QString("命盘"));
    // Decade 1 of the 1985 male chart covers 1991 to 2000.
    chart->ChooseDecade(1);
    const QStringList years = YearsShown(chart);
    QCOMPARE(years.value(0), QString("1991"));
    QCOMPARE(years.value(9), QString("2000"));
    // Another query, and the chart is the new birth's: 2020, a 庚子 year.
    SetInputs("2020", "5", "23", "12");
    Query();
    // The open chart is redrawn for each new query without being opened again.
    QVERIFY(chart->findChild<QLabel*>("Label_Heading")->text().contains("2020"));
    // The 神煞 by the set chosen on the options page, as --shensha chooses
    // them: the calendar's sets, the default first, then none.
    auto* sets = Child<QComboBox>("ComboBox_Shensha");
    QCOMPARE(sets->currentText(), QString("常用"));
    QCOMPARE(sets->itemText(sets->count() - 1), QString("不列"));
    auto* row = chart->findChild<QLabel*>("Row_Shensha");
    QVERIFY(row->isVisible());
    QCOMPARE(row->text(), QString("神煞\n（常用）"));
    // The last set, "不列", hides the chart's 神煞 row once the chart is drawn again.
    sets->setCurrentIndex(sets->count() - 1);
    Child<QPushButton>("Button_Chart")->click();
    QVERIFY(!row->isVisible());
    // The lines of the query do not list them: the 神煞 are the chart's.
    Query();
    QVERIFY(!Child<QPlainTextEdit>("Memo2")->toPlainText().contains("神煞"));
    sets->setCurrentIndex(0);
  }

  // 八字反查 in its own window: the pickers offer only what can stand
  // together and say why a choice cannot; the intervals are listed; one
  // chosen becomes the query, by the solar terms, and its chart is shown.
  void reverseLookupFillsTheQuery() {
    // The pickers open at the current query's pillars, by the solar terms.
    SetInputs("1985", "2", "23", "15");
    Child<QPushButton>("Button_Find")->click();
    TFindForm* find = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<TFindForm*>(window)) find = candidate;
    }
    QVERIFY(find);
    QVERIFY(find->isVisible());
    QCOMPARE(find->windowTitle(), QString("八字反查"));
    // The pillars start from the current query, read by the solar terms.
    QCOMPARE(find->Pillars(), QString("乙丑 戊寅 癸巳 庚申"));
    SetInputs("1985", "2", "3", "15");  // before 立春: the year before's pillars
    Child<QPushButton>("Button_Find")->click();
    // 1985-02-03 is before 立春, so the year and month pillars are 甲子 and 丁丑.
    QCOMPARE(find->Pillars(), QString("甲子 丁丑 癸酉 庚申"));
    // Lists the items that can still be chosen. Disabled items are left out. This relies on the
    // list's model being a QStandardItemModel.
    const auto offered = [find](const char* list) {
      auto* combo = find->findChild<QComboBox*>(list);
      auto* model = qobject_cast<QStandardItemModel*>(combo->model());
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) {
        if (model->item(i)->isEnabled()) items << combo->itemText(i);
      }
      return items;
    };
    // In a 辛 year the 五虎遁 rule allows only one month stem for 午, so these pillars are refused: the
    // rule is shown and searching is disabled.
    find->SetPillars("辛巳 壬午 甲子 甲子");
    QVERIFY(find->findChild<QLabel*>("Label_Rule")->text().contains("五虎遁（丙辛之岁寻庚上）"));
    QVERIFY(!find->findChild<QPushButton*>("Button_Find")->isEnabled());
    QCOMPARE(offered("ComboBox_MonthStem"), QStringList{"甲"});
    QCOMPARE(offered("ComboBox_YearBranch"), (QStringList{"丑", "卯", "巳", "未", "酉", "亥"}));
    QCOMPARE(offered("ComboBox_HourStem"), QStringList{"甲"});
    // A choice that cannot be made is greyed out, and its tooltip says why
    // and what to change first; one that can has neither.
    const auto item = [find](const char* list, const char* text) {
      auto* combo = find->findChild<QComboBox*>(list);
      return qobject_cast<QStandardItemModel*>(combo->model())->item(combo->findText(text));
    };
    const struct {
      const char* list;
      const char* text;
      const char* why;
    } refused[] = {{"ComboBox_MonthStem", "壬", "五虎遁（丙辛之岁寻庚上）"},
                   {"ComboBox_YearBranch", "子", "阳干只配阳支"},
                   {"ComboBox_HourStem", "丙", "五鼠遁"}};
    for (const auto& c : refused) {
      const QStandardItem* off = item(c.list, c.text);
      QVERIFY(!off->isEnabled());
      QVERIFY2(off->toolTip().contains(c.why), qPrintable(off->toolTip()));
      QVERIFY2(off->toolTip().contains("先改选"), qPrintable(off->toolTip()));
      QVERIFY(off->data(Qt::ForegroundRole).isValid());
      // A refused item is drawn in grey, 0x808080.
      QCOMPARE(off->data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0x80, 0x80));
    }
    // An item that can be chosen has no tooltip and no foreground of its own.
    QVERIFY(item("ComboBox_MonthStem", "甲")->toolTip().isEmpty());
    QVERIFY(!item("ComboBox_MonthStem", "甲")->data(Qt::ForegroundRole).isValid());

    find->SetPillars("乙丑 戊寅 甲辰 甲子");
    QVERIFY(find->findChild<QLabel*>("Label_Rule")->text().isEmpty());
    find->findChild<QPushButton*>("Button_Find")->click();
    auto* list = find->findChild<QListWidget*>("List_Intervals");
    // These pillars occur in two intervals; the first starts at 23:00 on 1985-03-05.
    QCOMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().startsWith("1985-03-05 23:00:00 至 1985-03-05 23:16:22"));
    list->setCurrentRow(0);
    // Using an interval switches to solar terms and minute 0, runs the query, and shows its chart.
    find->findChild<QPushButton*>("Button_Use")->click();
    QVERIFY(Child<QRadioButton>("RadioButton_SolarTerms")->isChecked());
    QCOMPARE(Child<QSpinBox>("SpinBox_Minute")->value(), 0);
    QCOMPARE(Child<QPlainTextEdit>("Memo2")->toPlainText().section('\n', 5, 5),
             QString("八字：乙丑　戊寅　甲辰　甲子"));
    TChartForm* chart = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* form = qobject_cast<TChartForm*>(window)) chart = form;
    }
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QVERIFY(chart->findChild<QLabel*>("Label_Heading")->text().contains("1985"));
    find->close();
  }

  // The first clock says what the query does with the time entered: as it
  // is for the plain query, on Beijing time once an option reads an instant
  // (the result then says the hour of daylight saving was taken off). The
  // chart window states the clock it read, as the text chart does.
  void clockIsNamedAsTheQueryReadsIt() {
    auto* clock = Child<QComboBox>("ComboBox_Clock");
    const QString as_entered = "所填钟点（不换算，不去夏令时）";
    const QString converted = "所填钟点按北京时间换算（去夏令时）";
    // The first clock's text depends on the options: taken as entered for the plain query,
    // converted to Beijing time once solar terms, an uncertainty, true solar time or the second 子时
    // choice is set.
    QCOMPARE(clock->itemText(0), as_entered);
    Child<QRadioButton>("RadioButton_SolarTerms")->setChecked(true);
    QCOMPARE(clock->itemText(0), converted);
    // 13:00 on 1988-07-01 is in daylight saving; under solar terms the result says an hour was
    // taken off.
    SetInputs("1988", "7", "1", "13");
    Query();
    QVERIFY(Child<QPlainTextEdit>("Memo2")->toPlainText().contains("已减1小时"));
    Child<QRadioButton>("RadioButton_LunarMonths")->setChecked(true);
    QCOMPARE(clock->itemText(0), as_entered);
    Child<QSpinBox>("SpinBox_Uncertainty")->setValue(10);
    QCOMPARE(clock->itemText(0), converted);
    Child<QSpinBox>("SpinBox_Uncertainty")->setValue(0);
    Child<QCheckBox>("CheckBox_TrueSolar")->setChecked(true);
    QCOMPARE(clock->itemText(0), converted);
    Child<QCheckBox>("CheckBox_TrueSolar")->setChecked(false);
    QCOMPARE(clock->itemText(0), as_entered);
    Child<QComboBox>("ComboBox_Zi")->setCurrentIndex(1);
    QCOMPARE(clock->itemText(0), converted);
    Child<QComboBox>("ComboBox_Zi")->setCurrentIndex(0);
    QCOMPARE(clock->itemText(0), as_entered);

    Child<QSpinBox>("SpinBox_Minute")->setValue(30);
    Child<QPushButton>("Button_Chart")->click();
    TChartForm* chart = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<TChartForm*>(window)) chart = candidate;
    }
    QVERIFY(chart);
    auto* label = chart->findChild<QLabel*>("Label_Clock");
    QVERIFY(label && label->isVisible());
    // With minute 30 the chart's clock reads 13:30 and, less the hour of daylight saving, is
    // placed as 12:30.
    QCOMPARE(label->text(), QString("时钟：北京时间（UTC+8）13:30，夏令时，已减1小时，按12:30排"));
    SetInputs("1985", "2", "23", "15");
    Query();
    // The open chart follows the new query: February 1985 has no daylight saving, so only the
    // clock time is shown.
    QCOMPARE(label->text(), QString("时钟：北京时间（UTC+8）15:30"));
    chart->close();
  }

  // The note of a change of the pillars within 15 minutes of the birth may
  // wrap, but never inside a pillar: no line break between a stem and the
  // branch after it.
  void nearNoteKeepsPillarsWhole() {
    SetInputs("1985", "2", "23", "15");
    Child<QPushButton>("Button_Chart")->click();
    TChartForm* chart = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<TChartForm*>(window)) chart = candidate;
    }
    QVERIFY(chart);
    auto* note = chart->findChild<QLabel*>("Label_Near");
    QVERIFY(note && !note->isHidden());
    const QString text = note->text();
    QVERIFY2(text.contains("八字为"), qPrintable(text));
    // The ten stems and twelve branches a pillar is built from.
    const QString stems = "甲乙丙丁戊己庚辛壬癸", branches = "子丑寅卯辰巳午未申酉戌亥";
    // Finds the places where the text may break between lines.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    int pillars = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (!stems.contains(text[i])) continue;
      qsizetype branch = i + 1;
      while (branch < text.size() && text[branch] == QChar(0x2060)) ++branch;
      if (branch == text.size() || !branches.contains(text[branch])) continue;
      ++pillars;
      // Every position from just after the stem through the branch must be no break, so neither
      // half can end a line.
      for (qsizetype at = i + 1; at <= branch; ++at) {
        lines.setPosition(at);
        QVERIFY2(!lines.isAtBoundary(), qPrintable(QString("a break inside %1%2").arg(text[i]).arg(text[branch])));
      }
    }
    // Two sets of four pillars: those before and those after the change.
    QCOMPARE(pillars, 8);
    chart->close();
  }

  // The chart window opens wide enough for the whole chart, a luck's and
  // the readings' included, when the screen has room (1400 px, as the test
  // window_wide gives it): no horizontal scroll bar, a vertical one at most.
  void chartOpensWideEnoughForItsContent() {
    SetInputs("1985", "2", "23", "15");
    Child<QRadioButton>("RadioButton_Male")->setChecked(true);
    Child<QPushButton>("Button_Chart")->click();
    TChartForm* chart = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<TChartForm*>(window)) chart = candidate;
    }
    QVERIFY(chart);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    // Lets pending layout events run so the scroll bars reflect the final width.
    QCoreApplication::processEvents();
    auto* area = chart->findChild<QScrollArea*>("ScrollArea");
    const QRect screen = chart->screen()->availableGeometry();
    // 64 pixels are allowed for the frame and a vertical bar; on a narrower screen the test is
    // skipped, not failed.
    if (area->widget()->minimumSizeHint().width() + 64 > screen.width()) QSKIP("the screen is narrower than the chart");
    QVERIFY2(!area->horizontalScrollBar()->isVisible(),
             qPrintable(QString("window %1 px wide, chart %2 px").arg(chart->width()).arg(area->widget()->width())));
    QVERIFY(chart->width() <= screen.width());
    chart->close();
  }

  // Without a browser (the offscreen platform opens no address), a link
  // button says so and gives the address.
  void linkButtonWithoutABrowserSaysSo() {
    // Cleared so that only a box opened by this click can pass the checks.
    box_text.clear();
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_text = box->text();
        box->accept();
      }
    });
    watcher.start(10);
    // On the offscreen platform no handler opens the address, so the button shows a box instead.
    Child<QPushButton>("Button4")->click();
    QVERIFY2(box_text.contains("没有找到可以打开网页的浏览器"), qPrintable(box_text));
    // The address is the calendar page followed by the software code and the version.
    QVERIFY(box_text.contains(CalendarPageUrl + "Tarquil" + kVersion));
  }

  void linkButtonsOpenOneAddressEach() {
    UrlCatcher catcher;
    // Every http and https address the window opens goes to the catcher instead of the desktop.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    const struct {
      const char* button;
      QString address;
    } links[] = {{"Button2", UpdatePageUrl}, {"Button4", CalendarPageUrl}, {"Button5", NamePageUrl}};
    // Each link button is pressed on each of the first three pages, and each press must open
    // exactly one address.
    for (int page = 0; page < 3; ++page) {
      Child<QTabWidget>("PageControl1")->setCurrentIndex(page);
      for (const auto& link : links) {
        catcher.urls.clear();
        Child<QPushButton>(link.button)->click();
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toString(), link.address + "Tarquil" + kVersion);
        // UpdatePageUrl ends in "?qq=", and each address adds "Tarquil" and the version to its
        // base, so each ends with "?qq=Tarquil" and the version.
        QVERIFY(catcher.urls[0].toString().endsWith("?qq=Tarquil" + kVersion));
      }
    }
    // The handlers are removed before the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    QVERIFY(UpdatePageUrl.endsWith("/?qq="));
    QVERIFY(CalendarPageUrl.contains("/Tools/"));
    QVERIFY(NamePageUrl.contains("/data/"));
  }

  void exitButtonClosesTheWindow() {
    Child<QPushButton>("Button1")->click();
    // Exit hides the window; cleanup() still destroys it.
    QVERIFY(!form->isVisible());
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot as a test. The .moc file is
// included because the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
