// The window's font under a locale that is not Chinese (the test runs under
// C.UTF-8): Chinese text drawn in the Simplified Chinese face, not in the
// Japanese variant fontconfig picks for such a locale; Latin text in the face
// it had before.

#include "app/app_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// The faces that draw `text` in the application's font, in order.
QStringList FacesDrawing(const QString& text) {
  QTextLayout layout(text, QApplication::font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  return faces;
}

}  // namespace

class AppLookTest : public QObject {
  Q_OBJECT

 private slots:
  void ChineseInTheSimplifiedFace() {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
      QSKIP("Noto Sans CJK SC is not installed (fonts-noto-cjk)");
    }
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    const QString latin = QFontInfo(tahoma).family();
    ApplyAppLook(*qApp);
    // Characters whose Japanese forms differ: 直, 骨, 起, 角, and the ones of a result line.
    for (const QString& text : {QStringLiteral("直骨起角"), QStringLiteral("八字：乙丑　戊寅　癸巳　庚申")}) {
      QCOMPARE(FacesDrawing(text), QStringList{QStringLiteral("Noto Sans CJK SC")});
    }
    QCOMPARE(FacesDrawing(QStringLiteral("Velmora 1985")), QStringList{latin});
  }
};

QTEST_MAIN(AppLookTest)
#include "app_look_test.moc"
