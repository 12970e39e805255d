#include "app/luna_style.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <cstdio>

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
