// Makes docs/screenshot.png: the window as it starts, with the worked example
// queried through its own controls. Usage: velmora_screenshot OUTPUT.png [PAGE]

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>

#include "app/app_look.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora_screenshot OUTPUT.png [PAGE]\n");
    return 2;
  }
  ApplyAppLook(app);

  TForm1 form;
  form.findChild<QLineEdit*>(QStringLiteral("Edit_Y"))->setText(QStringLiteral("1985"));
  form.findChild<QComboBox*>(QStringLiteral("ComboBox_M"))->setCurrentText(QStringLiteral("2"));
  form.findChild<QComboBox*>(QStringLiteral("ComboBox_D"))->setCurrentText(QStringLiteral("23"));
  form.findChild<QComboBox*>(QStringLiteral("ComboBox_T"))->setCurrentText(QStringLiteral("15"));
  form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
  if (argc > 2) form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(atoi(argv[2]));
  form.show();
  QApplication::processEvents();
  return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
