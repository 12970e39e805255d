// Makes the screenshots in docs/: the window as it starts, with a query made
// through its own controls.
//   velmora_screenshot OUTPUT.png [PAGE] [solar-terms[,true-solar]]
// PAGE is the page shown (0 the query, 1 关于, 2 选项; 2.1 选项's second tab,
// 流派); with solar-terms the
// options page chooses the pillars by the solar terms and a minute before
// the query, which is 1985-02-04 5:30 instead of the worked example; with
// true-solar also true solar time at Ürümqi.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdio>
#include <cstring>

#include "app/app_look.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora_screenshot OUTPUT.png [PAGE] [solar-terms]\n");
    return 2;
  }
  ApplyAppLook(app);

  TForm1 form;
  const bool solar_terms = argc > 3 && std::strstr(argv[3], "solar-terms");
  const bool true_solar = argc > 3 && std::strstr(argv[3], "true-solar");
  const auto set = [&form](const char* name, const char* text) {
    form.findChild<QComboBox*>(QString::fromLatin1(name))->setCurrentText(QString::fromUtf8(text));
  };
  form.findChild<QLineEdit*>(QStringLiteral("Edit_Y"))->setText(QStringLiteral("1985"));
  set("ComboBox_M", "2");
  set("ComboBox_D", solar_terms ? "4" : "23");
  set("ComboBox_T", solar_terms ? "5" : "15");
  if (solar_terms) {
    form.findChild<QAbstractButton*>(QStringLiteral("RadioButton_SolarTerms"))->setChecked(true);
    form.findChild<QSpinBox*>(QStringLiteral("SpinBox_Minute"))->setValue(30);
  }
  if (true_solar) {
    form.findChild<QAbstractButton*>(QStringLiteral("CheckBox_TrueSolar"))->setChecked(true);
    set("ComboBox_Place", "乌鲁木齐");
  }
  form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
  if (argc > 2) {
    form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(atoi(argv[2]));
    if (const char* tab = std::strchr(argv[2], '.'))
      form.findChild<QTabWidget*>(QStringLiteral("OptionPages"))->setCurrentIndex(atoi(tab + 1));
  }
  form.show();
  QApplication::processEvents();
  return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
