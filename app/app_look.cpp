#include "app/app_look.h"

#include <QApplication>
#include <QFile>
#include <QFont>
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

}  // namespace

void ApplyAppLook(QApplication& app) {
  QFont font(QStringLiteral("Tahoma"), 8);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  ApplyLunaStyle(app);
  LoadQtChineseTexts(app);
}
