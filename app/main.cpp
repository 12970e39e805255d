// Velmora's start-up: the application, its title and style, the one window.

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_identity.h"
#include "app/app_look.h"
#include "app/tform1.h"

namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Whether Qt has somewhere to draw: an X11 or Wayland session, or a platform
// chosen by hand (QT_QPA_PLATFORM or -platform: offscreen, vnc, ...).
// Without one, Qt would abort with advice to reinstall it.
bool HasPlatform(int argc, char** argv) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
  }
  return false;
}

constexpr char kNoDisplay[] =
    "velmora：窗口需要图形桌面（X11 或 Wayland），这里没有。不用窗口时请用 velmora-query，例如 velmora-query 1985 2 23 "
    "15。\n"
    "velmora: the window needs a graphical session (X11 or Wayland) and none was found. Without one, use "
    "velmora-query, e.g. velmora-query 1985 2 23 15.\n";

}  // namespace

int main(int argc, char** argv) {
  if (!HasPlatform(argc, argv)) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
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
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velmora.svg"))); });
    exit_code = QApplication::exec();
  }
  SoftCode.clear();
  SoftName.clear();
  return exit_code;
}
