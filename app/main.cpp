// Velmora's start-up: the application, its title and style, the one window.

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/app_identity.h"
#include "app/app_look.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setDesktopFileName(kAppId);
  ApplyAppLook(app);

  int exit_code = 0;
  {
    TForm1 form1;
    form1.show();
    // The icon (an SVG drawn at several sizes) is set once the window is up:
    // it is not needed for the first frame, which it would delay.
    QTimer::singleShot(0, [] {
      QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velmora.svg")));
    });
    exit_code = QApplication::exec();
  }
  SoftCode.clear();
  SoftName.clear();
  return exit_code;
}
