// The 黄历 page's part of the main window: the options page's choices of
// 福神 and 财神 (named choices of script/conventions.js, by their names
// there) and its 年份范围 given to the page whenever they change.

#include "app/almanac_page.h"
#include "app/tform1.h"
#include "ui_form1.h"

namespace {

struct Choice {
  const char* name;   // as script/conventions.js names it
  const char* shown;  // as the options page offers it
};
constexpr Choice kFortune[] = {{"tongshu", "通书：甲乙东南…"}, {"wuhe", "五合：甲己正北…"}};
constexpr Choice kWealth[] = {{"rhyme", "歌诀：甲乙东北…"}};

}  // namespace

void TForm1::ConnectAlmanac() {
  for (const Choice& c : kFortune) ui->ComboBox_Fortune->addItem(QString::fromUtf8(c.shown), QString::fromUtf8(c.name));
  for (const Choice& c : kWealth) ui->ComboBox_Wealth->addItem(QString::fromUtf8(c.shown), QString::fromUtf8(c.name));
  const auto give = [this] {
    velmora::AlmanacRequest choices;
    choices.fortune = ui->ComboBox_Fortune->currentData().toString().toStdString();
    choices.wealth = ui->ComboBox_Wealth->currentData().toString().toStdString();
    // The range's item holds its option word (query/option_table.cpp).
    ui->AlmanacPage1->SetChoices(choices, ui->ComboBox_Range->currentData().toString() == QStringLiteral("1645-2200"));
  };
  connect(ui->ComboBox_Fortune, &QComboBox::currentIndexChanged, this, give);
  connect(ui->ComboBox_Range, &QComboBox::currentIndexChanged, this, give);
  connect(ui->ComboBox_Wealth, &QComboBox::currentIndexChanged, this, give);
}
