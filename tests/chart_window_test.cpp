// The chart window (命盘), offscreen, fed the facts of 1985-02-23 15:00, male:
// what its cells read through the accessibility interface, the decades and
// their years by mouse and keyboard, a chart without luck, a second chart,
// the marks of uncertain pillars, and the PNG and PDF it writes.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "app/app_look.h"
#include "app/chart_text.h"
#include "app/rich_button.h"
#include "app/tchartform.h"
#include "tools/facts_fixture.h"

namespace {

const QStringList kPillarColumns = {"YearPillar", "MonthPillar", "DayPillar", "HourPillar"};

// The element names beside the stems and branches taken away: 辛金未土 → 辛未.
QString Bare(QString text) { return text.remove(QRegularExpression("[木火土金水]")); }

QString PlainText(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

// A copy of the facts with one value changed, by its path of keys and indexes.
QJsonValue Changed(const QJsonValue& value, QStringList path, const QJsonValue& replacement) {
  if (path.isEmpty()) return replacement;
  const QString key = path.takeFirst();
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    array[key.toInt()] = Changed(array[key.toInt()], path, replacement);
    return array;
  }
  QJsonObject object = value.toObject();
  object[key] = Changed(object[key], path, replacement);
  return object;
}

}  // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

  template <class T = QWidget>
  T* Child(const QString& name) {
    T* child = form->findChild<T*>(name);
    if (!child) qFatal("no control %s", qPrintable(name));
    return child;
  }

  // What a screen reader reads for a control.
  QString Read(const QString& name) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Child(name));
    return accessible ? accessible->text(QAccessible::Name) : QString("(no accessible interface)");
  }

  QStringList ReadRow(const QString& row) {
    QStringList cells;
    for (const QString& column : kPillarColumns) cells << Read(column + "_" + row);
    return cells;
  }

  QStringList ReadYears(const QString& row) {
    QStringList cells;
    for (int column = 0; column < 10; ++column) {
      if (Child(QString("Luck_%1%2").arg(row).arg(column))->isVisible())
        cells << Read(QString("Luck_%1%2").arg(row).arg(column));
    }
    return cells;
  }

  QJsonObject fixture;
  std::unique_ptr<TChartForm> form;

 private slots:
  void initTestCase() {
    ApplyAppLook(*qApp);
    QFile file(VELMORA_CHART_FIXTURE);
    QVERIFY(file.open(QIODevice::ReadOnly));
    fixture = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(fixture.contains("chart"));
  }

  void init() {
    form = std::make_unique<TChartForm>();
    form->ShowFacts(velmora::FactsValue(fixture));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void cleanup() { form.reset(); }

  // It opens at the size of the whole chart, as far as the screen allows:
  // the size of the cells as shown, not as they were before the facts came.
  void titledResizableWindow() {
    QCOMPARE(form->windowTitle(), QString("命盘"));
    QVERIFY(form->isWindow());
    QVERIFY(form->minimumSize() != form->maximumSize());
    QCoreApplication::processEvents();
    const QSize room = form->screen()->availableGeometry().size() - QSize(16, 48);
    QCOMPARE(form->size(), form->sizeHint().boundedTo(room));
    QVERIFY(form->sizeHint().height() > Child("GroupBox_Pillars")->height() + Child("GroupBox_Luck")->height());
    QCOMPARE(Read("Label_Heading"), QString("公历 1985年2月23日 15时　农历 乙丑年正月初四 申时"));
    QCOMPARE(Read("Label_Convention"), QString("按节气排"));
  }

  void pillarRows_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("Head") << QStringList{"年柱", "月柱", "日柱", "时柱"};
    QTest::newRow("TenGod") << QStringList{"食神", "正官", "日主", "正印"};
    QTest::newRow("Stem") << QStringList{"乙木", "戊土", "癸水", "庚金"};
    QTest::newRow("Branch") << QStringList{"丑土", "寅木", "巳火", "申金"};
    QTest::newRow("Hidden") << QStringList{"己土 七杀\n癸水 比肩\n辛金 偏印", "甲木 伤官\n丙火 正财\n戊土 正官",
                                           "丙火 正财\n庚金 正印\n戊土 正官", "庚金 正印\n壬水 劫财\n戊土 正官"};
    QTest::newRow("Nayin") << QStringList{"海中金", "城头土", "长流水", "石榴木"};
    QTest::newRow("Growth") << QStringList{"冠带", "沐浴", "胎", "死"};
    QTest::newRow("SelfGrowth") << QStringList{"衰", "长生", "胎", "临官"};
    QTest::newRow("Void") << QStringList{"戌土亥水", "申金酉金", "午火未土", "子水丑土"};
  }

  void pillarRows() {
    QFETCH(QStringList, cells);
    QCOMPARE(ReadRow(QTest::currentDataTag()), cells);
  }

  void rowCaptions() {
    QStringList captions;
    for (const char* row : {"TenGod", "Stem", "Branch", "Hidden", "Nayin", "Growth", "SelfGrowth", "Void"}) {
      captions << Read(QString("Row_") + row);
    }
    QCOMPARE(captions, (QStringList{"十神", "天干", "地支", "藏干", "纳音", "星运", "自坐", "空亡"}));
  }

  void palaces() {
    const struct {
      const char* palace;
      const char* caption;
      const char* pillar;
    } palaces[] = {{"FetalOrigin", "胎元", "己土巳火"},
                   {"FetalBreath", "胎息", "戊土申金"},
                   {"LifePalace", "命宫", "癸水未土"},
                   {"BodyPalace", "身宫", "丁火亥水"},
                   {"RulingStem", "司令", "甲木"}};
    for (const auto& [palace, caption, pillar] : palaces) {
      QCOMPARE(Read(QString("Row_") + palace), QString(caption));
      QCOMPARE(Read(QString("Palace_") + palace), QString(pillar));
    }
    // 人元司令: its day from the 节 in the tip, as the text chart words it.
    QCOMPARE(Child<QLabel>("Palace_RulingStem")->toolTip(), QString("人元司令：甲木（交节起第20天）"));
  }

  // Wherever a stem or branch is shown in the chart's tables, in the pillars,
  // palaces and years, and on the decades, the next character names its
  // element, and the pillars show it in the element's colour.
  void everyStemAndBranchShowsItsElement() {
    QStringList texts;
    for (const char* sheet : {"PillarSheet", "PalaceSheet", "YearSheet"}) {
      for (QLabel* label : Child(sheet)->findChildren<QLabel*>()) {
        const QString cell = label->property("cell").toString();
        if (label->isVisible() && (cell == "value" || cell == "big")) texts << Read(label->objectName());
      }
    }
    for (const char* decade : {"Decade1", "Decade10"}) texts << PlainText(Child<TRichButton>(decade)->Html());
    int shown = 0;
    for (const QString& text : texts) {
      for (qsizetype i = 0; i < text.size(); ++i) {
        const int element = velmora::chart::ElementOf(text[i]);
        if (element < 0) continue;
        QVERIFY2(i + 1 < text.size() && text[i + 1] == velmora::chart::ElementName(element), qPrintable(text));
        ++shown;
      }
    }
    QCOMPARE(shown, 8 + 12 + 8 + 8 + 40 + 4 + 1);  // … and the 人元司令's stem
    for (int column = 0; column < 4; ++column) {
      const QString stem = Read(kPillarColumns[column] + "_Stem");
      const QString colour = velmora::chart::ElementColour(velmora::chart::ElementOf(stem[0])).name();
      QVERIFY2(Child<QLabel>(kPillarColumns[column] + "_Stem")->text().contains(colour), qPrintable(stem));
    }
    QSet<QRgb> colours;
    for (int element = 0; element < velmora::chart::kElementCount; ++element) {
      colours << velmora::chart::ElementColour(element).rgb();
    }
    QCOMPARE(colours.size(), velmora::chart::kElementCount);
    QCOMPARE(Read("Legend_Earth"), QString("■ 土"));
    QCOMPARE(Read("LegendMembers_Earth"), QString("戊己 丑辰未戌"));
  }

  void luckLineAndDecades() {
    QCOMPARE(Read("Label_Luck"),
             QString("乾造（男）　逆排　起运：出生后6年5个月19天0小时　交运：1991-08-11 15:00（中国民用时）"));
    const struct {
      int decade;
      const char* caption;
      const char* name;
    } decades[] = {{0, "起运前\n1985\n1—6岁", "起运前 1985—1990年 1—6岁"},
                   {1, "丁火丑土\n1991\n7—16岁", "第1步大运 丁丑 1991—2000年 7—16岁"},
                   {10, "戊土辰土\n2081\n97—106岁", "第10步大运 戊辰 2081—2090年 97—106岁"}};
    for (const auto& [decade, caption, name] : decades) {
      auto* button = Child<TRichButton>(QString("Decade%1").arg(decade));
      QCOMPARE(PlainText(button->Html()), QString(caption));
      QCOMPARE(Read(button->objectName()), QString(name));
    }
  }

  // Decade 1 by the mouse, then the next and back by the arrow keys.
  void decadesShowTheirYears() {
    QTest::mouseClick(Child("Decade1"), Qt::LeftButton);
    QCOMPARE(form->ChosenDecade(), 1);
    QCOMPARE(Read("Label_Years"), QString("流年与小运：丁丑运（1991—2000年）"));
    QCOMPARE(ReadYears("Year"),
             (QStringList{"1991", "1992", "1993", "1994", "1995", "1996", "1997", "1998", "1999", "2000"}));
    QCOMPARE(ReadYears("Age"), (QStringList{"7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}));
    QCOMPARE(Bare(ReadYears("Flow").join(' ')), QString("辛未 壬申 癸酉 甲戌 乙亥 丙子 丁丑 戊寅 己卯 庚辰"));
    QCOMPARE(Bare(ReadYears("Minor").join(' ')), QString("癸丑 壬子 辛亥 庚戌 己酉 戊申 丁未 丙午 乙巳 甲辰"));

    Child("Decade1")->setFocus();
    QTest::keyClick(Child("Decade1"), Qt::Key_Right);
    QCOMPARE(form->ChosenDecade(), 2);
    QVERIFY(Child("Decade2")->hasFocus());
    QCOMPARE(ReadYears("Year").first(), QString("2001"));
    QTest::keyClick(Child("Decade2"), Qt::Key_Left);
    QTest::keyClick(Child("Decade1"), Qt::Key_Left);
    QCOMPARE(form->ChosenDecade(), 0);
    QCOMPARE(Read("Label_Years"), QString("流年与小运：起运前（1985—1990年）"));
    QCOMPARE(ReadYears("Age"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(Bare(ReadYears("Minor").join(' ')), QString("己未 戊午 丁巳 丙辰 乙卯 甲寅"));
  }

  void withoutSexNoLuck() {
    form->ShowFacts(velmora::FactsValue(Changed(fixture, {"chart", "luck"}, QJsonValue::Null)));
    QCOMPARE(Read("Label_Luck"), QString("大运：未给性别，不排大运（需指定乾造或坤造）"));
    QCOMPARE(form->ChosenDecade(), -1);
    for (int decade = 0; decade <= 10; ++decade) QVERIFY(!Child(QString("Decade%1").arg(decade))->isVisible());
    QVERIFY(!Child("YearSheet")->isVisible());
    QVERIFY(!Child("Label_Years")->isVisible());
    QCOMPARE(ReadRow("TenGod"), (QStringList{"食神", "正官", "日主", "正印"}));
  }

  // The main window shows each query's chart in the same window: all is
  // replaced, the chosen decade stays where the new chart has it.
  void showingAgainReplacesTheChart() {
    form->ChooseDecade(3);
    QJsonValue other = Changed(fixture, {"gregorian", "day"}, 24);
    other = Changed(other, {"lunar", "day_name"}, "初五");
    other = Changed(other, {"chart", "convention"}, "lunar_months");
    other = Changed(other, {"chart", "pillars", "2", "pillar"}, "甲午");
    other = Changed(other, {"chart", "pillars", "0", "ten_god"}, "伤官");
    other = Changed(other, {"chart", "life_palace"}, "甲申");
    other = Changed(other, {"chart", "luck", "gender"}, "female");
    other = Changed(other, {"chart", "luck", "decades", "3", "years", "0", "pillar"}, "壬午");
    form->ShowFacts(velmora::FactsValue(other));
    QCOMPARE(Read("Label_Heading"), QString("公历 1985年2月24日 15时　农历 乙丑年正月初五 申时"));
    QCOMPARE(Read("Label_Convention"), QString("按农历月排"));
    QCOMPARE(ReadRow("Stem")[2], QString("甲木"));
    QCOMPARE(ReadRow("Branch")[2], QString("午火"));
    QCOMPARE(ReadRow("TenGod")[0], QString("伤官"));
    QCOMPARE(Read("Palace_LifePalace"), QString("甲木申金"));
    QVERIFY(Read("Label_Luck").startsWith("坤造（女）"));
    QCOMPARE(form->ChosenDecade(), 3);
    QVERIFY(Child<QAbstractButton>("Decade3")->isChecked());
    QCOMPARE(Read("Luck_Flow0"), QString("壬水午火"));

    // A chart of fewer decades: the choice falls back to one it has.
    QJsonArray two = fixture["chart"].toObject()["luck"].toObject()["decades"].toArray();
    while (two.size() > 2) two.removeLast();
    form->ShowFacts(velmora::FactsValue(Changed(fixture, {"chart", "luck", "decades"}, two)));
    QVERIFY(form->ChosenDecade() >= 0 && form->ChosenDecade() < 2);
    QVERIFY(!Child("Decade2")->isVisible());
    QVERIFY(Child<QAbstractButton>(QString("Decade%1").arg(form->ChosenDecade()))->isChecked());

    // 交运 in the year of birth: decade 0 has no years, and no button, as the
    // text leaves its row out; it cannot be chosen.
    QJsonArray decades = fixture["chart"].toObject()["luck"].toObject()["decades"].toArray();
    QJsonObject none = decades[0].toObject();
    none["years"] = QJsonArray();
    decades[0] = none;
    form->ChooseDecade(0);
    form->ShowFacts(velmora::FactsValue(Changed(fixture, {"chart", "luck", "decades"}, decades)));
    QVERIFY(!Child("Decade0")->isVisible());
    QVERIFY(Child("Decade1")->isVisible());
    QVERIFY(form->ChosenDecade() >= 1);
    const int chosen = form->ChosenDecade();
    form->ChooseDecade(0);
    QCOMPARE(form->ChosenDecade(), chosen);
  }

  void uncertainPillarsAreMarked() {
    form->SetUncertainPillars({false, false, true, true});
    QStringList marked;
    for (const QString& column : kPillarColumns) {
      if (Child<QFrame>(column + "_Uncertain")->isVisible()) marked << column;
    }
    QCOMPARE(marked, (QStringList{"DayPillar", "HourPillar"}));
    QVERIFY(Child("Label_Uncertain")->isVisible());
    QCOMPARE(Read("Label_Uncertain"), QString("出生时间不确定时此柱可能不同"));
    form->ShowFacts(velmora::FactsValue(fixture));
    QVERIFY(!Child("HourPillar_Uncertain")->isVisible());
    QVERIFY(!Child("Label_Uncertain")->isVisible());
  }

  // Every cell is at least as large as its text needs: nothing is clipped, at
  // any scale factor the test is run with.
  void nothingIsClipped() {
    for (QLabel* label : Child("ChartArea")->findChildren<QLabel*>()) {
      if (!label->isVisible()) continue;
      const QSize needed = label->minimumSizeHint();
      QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(), qPrintable(label->objectName()));
    }
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      if (!button->isVisible()) continue;
      const QSize needed = button->minimumSizeHint();
      QVERIFY2(button->width() >= needed.width() && button->height() >= needed.height(),
               qPrintable(button->objectName()));
    }
  }

  void savesPngAndPdf() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString png = directory.filePath("命盘.png");
    QVERIFY(form->SavePng(png));
    const QImage image(png);
    QVERIFY(!image.isNull());
    QWidget* chart = Child("ChartArea");
    QCOMPARE(image.size(), chart->size() * chart->devicePixelRatio());

    const QString pdf = directory.filePath("命盘.pdf");
    QVERIFY(form->SavePdf(pdf));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.size() > 1000);
    QVERIFY(written.read(5) == "%PDF-");

    const QString nowhere = directory.filePath("没有这个文件夹/命盘");
    QVERIFY(!form->SavePng(nowhere + ".png"));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!form->SavePdf(nowhere + ".pdf"));
  }

  // Each button is named for a screen reader. The decades are one tab stop,
  // the chosen decade, as a group of radio buttons; the arrow keys move
  // within them. Tab goes on to the four buttons.
  void buttonsHaveNamesAndTabStops() {
    QCOMPARE(Read("Button_SavePng"), QString("保存图片"));
    QCOMPARE(Read("Button_SavePdf"), QString("保存PDF"));
    QCOMPARE(Read("Button_Print"), QString("打印"));
    const QList<QAbstractButton*> buttons = form->findChildren<QAbstractButton*>();
    QCOMPARE(Read("Button_SaveChart"), QString("保存命例"));
    QCOMPARE(buttons.size(), 13 + 4);  // 起运前 and up to 12 decades (--decades 12), the four below
    form->ChooseDecade(4);
    QStringList tab_stops;
    for (QAbstractButton* button : buttons) {
      QVERIFY2(!Read(button->objectName()).isEmpty(), qPrintable(button->objectName()));
      if (button->focusPolicy() & Qt::TabFocus) tab_stops << button->objectName();
    }
    QCOMPARE(tab_stops,
             (QStringList{"Decade4", "Button_SavePng", "Button_SavePdf", "Button_Print", "Button_SaveChart"}));

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Child("Decade4")->setFocus(Qt::TabFocusReason);
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 5; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"Decade4", "Button_SavePng", "Button_SavePdf", "Button_Print", "Button_SaveChart",
                                 "Decade4"}));
  }
};

QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
