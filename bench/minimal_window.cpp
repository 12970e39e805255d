// The baselines for the window's figures: the smallest Qt 6 Widgets program
// that shows a window of the same size; with --label, the same window showing
// one line of Chinese text, which brings in the font machinery and a CJK font.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(506, 377);
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
    auto* label = new QLabel(QStringLiteral("查询结果：公历农历"), &window);
    label->move(16, 16);
  }
  window.show();
  return QApplication::exec();
}
