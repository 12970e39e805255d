#include "app/app_look.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdio>

namespace {

void ApplyLunaStyle(QApplication& app) {
  QFile sheet(QStringLiteral(":/styles/luna.qss"));
  if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "velmora: cannot load the Luna style (%s); using the standard look\n",
                 qPrintable(sheet.errorString()));
    return;
  }
  // Fusion draws every widget from the sheet the same way on every desktop.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// Qt's translations of its own texts, as Debian's qt6-translations-l10n
// installs them where QLibraryInfo says.
void LoadQtChineseTexts(QApplication& app) {
  auto* translator = new QTranslator(&app);
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), directory)) {
    std::fprintf(stderr, "velmora: Qt's Chinese texts are not in %s; its dialogs keep their English buttons\n",
                 qPrintable(directory));
    delete translator;
    return;
  }
  QApplication::installTranslator(translator);
}

// The installed face that draws Chinese in its Simplified (mainland) forms,
// by name, since fontconfig picks among the CJK faces by the locale's
// language: under C.UTF-8 or en_US it takes Noto Sans CJK JP, whose 直, 骨,
// 起… have Japanese forms. Empty when none of them is installed.
QString SimplifiedChineseFace() {
  const QStringList installed = QFontDatabase::families();
  for (const char* face : {"Noto Sans CJK SC", "Source Han Sans SC", "Source Han Sans CN", "Noto Sans SC",
                           "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "AR PL UMing CN", "Droid Sans Fallback"}) {
    if (installed.contains(QLatin1String(face))) return QLatin1String(face);
  }
  return {};
}

}  // namespace

void ApplyAppLook(QApplication& app) {
  QFont font(QStringLiteral("Tahoma"), 8);
  font.setStyleHint(QFont::SansSerif);
  // Latin from the face Tahoma resolves to (itself, or the sans-serif face
  // where it is missing), Chinese from the Simplified Chinese face whatever
  // the locale.
  const QString chinese = SimplifiedChineseFace();
  if (!chinese.isEmpty()) font.setFamilies({QFontInfo(font).family(), chinese});
  QApplication::setFont(font);
  ApplyLunaStyle(app);
  LoadQtChineseTexts(app);
}
