// Velmora's start-up: the application, its title and style, the one window.

#include <dlfcn.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/app_identity.h"
#include "app/app_look.h"
#include "app/tform1.h"

namespace {

namespace fs = std::filesystem;

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Whether the user chose Qt's platform by hand (QT_QPA_PLATFORM or
// -platform: offscreen, vnc, ...); that choice is left to Qt as it is.
bool PlatformChosen(int argc, char** argv) {
  if (IsSet("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
  }
  return false;
}

// A connection to the X server DISPLAY names (with the user's authority),
// made as Qt's xcb platform will make it, through the same libxcb, loaded
// here only for this test. Qt aborts when its connection fails.
class XProbe {
 public:
  XProbe() {
    if (!IsSet("DISPLAY")) return;
    library_ = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library_ == nullptr) return;
    const auto connect = reinterpret_cast<void* (*)(const char*, int*)>(::dlsym(library_, "xcb_connect"));
    const auto has_error = reinterpret_cast<int (*)(void*)>(::dlsym(library_, "xcb_connection_has_error"));
    disconnect_ = reinterpret_cast<void (*)(void*)>(::dlsym(library_, "xcb_disconnect"));
    if (!connect || !has_error || !disconnect_) return;
    connection_ = connect(nullptr, nullptr);
    reachable_ = connection_ != nullptr && has_error(connection_) == 0;
  }
  // Kept open until Qt has its own connection: an X server with no client
  // left resets, and one connecting meanwhile can be refused.
  ~XProbe() {
    if (connection_ != nullptr) disconnect_(connection_);  // a failed connection is freed the same way
    if (library_ != nullptr) ::dlclose(library_);
  }
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  bool reachable() const { return reachable_; }

 private:
  void* library_ = nullptr;
  void* connection_ = nullptr;
  void (*disconnect_)(void*) = nullptr;
  bool reachable_ = false;
};

// Whether Qt's Wayland platform plugin is installed: in Qt's plugin folder
// or one of QT_PLUGIN_PATH.
bool HasWaylandPlugin() {
  std::vector<std::string> folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()};
  if (const char* extra = std::getenv("QT_PLUGIN_PATH")) {
    for (std::string_view rest = extra; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      folders.emplace_back(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const std::string& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder) / "platforms", error), end; !error && it != end;
         it.increment(error)) {
      if (it->path().filename().string().starts_with("libqwayland")) return true;
    }
  }
  return false;
}

// Whether the compositor WAYLAND_DISPLAY names accepts a connection and Qt
// can draw there.
bool WaylandReachable() {
  if (!IsSet("WAYLAND_DISPLAY") || !HasWaylandPlugin()) return false;
  void* wayland = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (wayland == nullptr) return false;
  using Connect = void* (*)(const char*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(::dlsym(wayland, "wl_display_connect"));
  const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(wayland, "wl_display_disconnect"));
  bool reachable = false;
  if (connect && disconnect) {
    if (void* display = connect(nullptr)) {
      reachable = true;
      disconnect(display);
    }
  }
  ::dlclose(wayland);
  return reachable;
}

// `text` as one shell word.
std::string ShellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
                           std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How to run velmora-query from where the window was started, as the user
// can type it: its bare name when that is the one on PATH, else its path
// (relative when under the current folder), found beside this program as
// installed, or in the build tree (build/app/velmora, build/cli/velmora-query).
std::string QueryCommand() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "velmora-query";
  fs::path query;
  for (const fs::path& candidate :
       {self.parent_path() / "velmora-query", self.parent_path().parent_path() / "cli" / "velmora-query"}) {
    if (fs::is_regular_file(candidate, error)) {
      query = candidate;
      break;
    }
  }
  if (query.empty()) return "velmora-query";
  if (const char* path = std::getenv("PATH")) {
    for (std::string_view rest = path; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      const fs::path folder(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      if (!folder.empty() && fs::equivalent(folder / "velmora-query", query, error)) return "velmora-query";
    }
  }
  const fs::path here = fs::current_path(error);
  if (!error) {
    const fs::path relative = query.lexically_relative(here);
    if (!relative.empty() && *relative.begin() != "..") return ShellWord(relative.string());
  }
  return ShellWord(query.string());
}

void SayNoDisplay() {
  const std::string query = QueryCommand();
  std::fprintf(stderr,
               "velmora：窗口需要图形桌面（X11 或 Wayland），这里没有或连不上。不用窗口时请用 %s，例如 %s 1985 2 23 "
               "15。\n"
               "velmora: the window needs a graphical session (X11 or Wayland) and none was found or could be "
               "reached. Without one, use %s, e.g. %s 1985 2 23 15.\n",
               query.c_str(), query.c_str(), query.c_str(), query.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Qt aborts with advice to reinstall it when it finds no display or cannot
  // reach the one it picks; so unless the platform was chosen by hand, see
  // first which of X11 and Wayland answers, and name it when only one does
  // (a stale WAYLAND_DISPLAY, or a DISPLAY with no server behind it).
  std::vector<char*> args(argv, argv + argc);
  static char platform_option[] = "-platform", xcb[] = "xcb", wayland[] = "wayland";
  std::optional<XProbe> x_probe;
  if (!PlatformChosen(argc, argv)) {
    const bool x = x_probe.emplace().reachable(), w = WaylandReachable();
    if (!x && !w) {
      SayNoDisplay();
      return 1;
    }
    if (x != w) {
      args.push_back(platform_option);
      args.push_back(x ? xcb : wayland);
    }
  }
  int qt_argc = int(args.size());
  args.push_back(nullptr);
  QApplication app(qt_argc, args.data());
  x_probe.reset();
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setDesktopFileName(kAppId);
  ApplyAppLook(app);

  int exit_code = 0;
  {
    TForm1 form1;
    // The options chosen last time (QSettings), kept again at the end.
    form1.RestoreOptions();
    form1.show();
    // The icon (an SVG drawn at several sizes) is set once the window is up:
    // it is not needed for the first frame, which it would delay.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velmora.svg"))); });
    exit_code = QApplication::exec();
    form1.KeepOptions();
  }
  SoftCode.clear();
  SoftName.clear();
  return exit_code;
}
