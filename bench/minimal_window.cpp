// The baseline for the window's figures: the smallest Qt 6 Widgets program
// that shows a window of the same size.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(506, 377);
  window.show();
  return QApplication::exec();
}
