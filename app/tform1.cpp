#include "app/tform1.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QUrl>

#include "ui_form1.h"
#include "app/web_links.h"
#include "query/query_action.h"

QString SoftCode;
QString SoftName;

namespace {

// A message echoes the year as typed, and the year box takes any length: a
// long year is shown by its first characters, an ellipsis and its length, so
// the box stays small and lays out at once.
constexpr qsizetype kLongestEcho = 40;
constexpr qsizetype kEchoShownPart = 24;

QString ShortenEcho(QString message, const QString& year) {
  if (year.size() <= kLongestEcho) return message;
  return message.replace(year, year.left(kEchoShownPart) + QStringLiteral("…（共%1个字符）").arg(year.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
  ui->setupUi(this);
  // System menu and minimise only; the form fixes the size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The page control's tabs come between the update button and the year box,
  // as the form's other tab stops; a form cannot name the tab bar itself.
  if (auto* tabs = ui->PageControl1->findChild<QTabBar*>()) {
    QWidget::setTabOrder(ui->Button2, tabs);
    QWidget::setTabOrder(tabs, ui->Edit_Y);
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  SoftCode = QStringLiteral("Tarquil");
  SoftName = QStringLiteral("Velmora");
  setWindowTitle(SoftName + ui->Edit_SoftVer->text());
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabSheet1), SoftName);
}

void TForm1::Button1Click() { close(); }

void TForm1::Button3Click() {
  const velmora::QueryInput input{
      ui->Edit_Y->text().toStdU16String(), ui->ComboBox_M->currentText().toStdU16String(),
      ui->ComboBox_D->currentText().toStdU16String(), ui->ComboBox_T->currentText().toStdU16String()};
  // Emptied first, so a failed query never leaves the previous result.
  ui->Memo2->clear();
  const velmora::ScriptResult result = velmora::RunQuery(input);
  ui->Memo2->appendPlainText(QString::fromStdU16String(result.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  if (result.text.empty()) {
    const std::u16string_view reason = result.message.empty() ? velmora::kNoResultMessage : result.message;
    QMessageBox::warning(this, SoftName, ShortenEcho(QString::fromStdU16String(std::u16string(reason)), ui->Edit_Y->text()));
  }
}

void TForm1::Button2Click() { OpenPage(UpdatePageUrl); }
void TForm1::Button4Click() { OpenPage(CalendarPageUrl); }
void TForm1::Button5Click() { OpenPage(NamePageUrl); }

// Opens the page in the user's browser; whether one opens is not examined.
void TForm1::OpenPage(const QString& address_setting) {
  QDesktopServices::openUrl(QUrl(address_setting + SoftCode + ui->Edit_SoftVer->text()));
}
