#include "app/query_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <array>
#include <utility>

#include "query/input_lists.h"
#include "query/script_lists.h"
#include "ui_form1.h"
#include "velmora/option_table.h"

// Each option of the options page is a row of the option table
// (velmora/option_table.h), which names its control. A control holds the
// option's value as the command line writes it ("" when not given), read
// and written by the kind of control alone:
//   a check box or a radio button   "1" when checked
//   a spin box                      its number; its lowest (不详, 不列) ""
//   a text box                      its text
//   a list                          the item's data when it is a text; its
//                                   text when the data is a number from 0
//                                   (a built-in place); else "" (the item
//                                   that gives none: 所填钟点, 手动输入经度, 不列)
//   a group of radio buttons        the property "choice" of the one checked
namespace {

QWidget* ControlOf(const Ui::TForm1& ui, const velmora::OptionRow& row) {
  if (row.control.empty()) return nullptr;
  return ui.TabSheet3->findChild<QWidget*>(QString::fromUtf8(row.control.data(), qsizetype(row.control.size())));
}

// A list item that gives a value (not the one that gives none).
bool GivesValue(const QVariant& data) {
  return data.typeId() == QMetaType::QString ? !data.toString().isEmpty() : data.isValid() && data.toInt() >= 0;
}

QString ValueOf(const QComboBox& list) {
  const QVariant data = list.currentData();
  if (data.typeId() == QMetaType::QString) return data.toString();
  return GivesValue(data) ? list.currentText() : QString();
}

QString ControlValue(const QWidget& control) {
  if (const auto* box = qobject_cast<const QAbstractButton*>(&control)) {
    return box->isChecked() ? QStringLiteral("1") : QString();
  }
  if (const auto* spin = qobject_cast<const QSpinBox*>(&control)) {
    return spin->value() == spin->minimum() ? QString() : QString::number(spin->value());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text();
  if (const auto* list = qobject_cast<const QComboBox*>(&control)) return ValueOf(*list);
  for (const QRadioButton* radio : control.findChildren<QRadioButton*>()) {
    if (radio->isChecked()) return radio->property("choice").toString();
  }
  return {};
}

// Sets `control` to hold `value`. A value the control does not offer leaves
// it as it is, or, with `or_none`, sets it to give none.
void SetControlValue(QWidget& control, const QString& value, bool or_none) {
  if (auto* radio = qobject_cast<QRadioButton*>(&control)) {
    // Not checked: the other choice of its group is.
    if (!value.isEmpty()) return radio->setChecked(true);
    for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>()) {
      if (other != radio) return other->setChecked(true);
    }
    return;
  }
  if (auto* box = qobject_cast<QAbstractButton*>(&control)) return box->setChecked(!value.isEmpty());
  if (auto* spin = qobject_cast<QSpinBox*>(&control))
    return spin->setValue(value.isEmpty() ? spin->minimum() : value.toInt());
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit->setText(value);
  if (auto* list = qobject_cast<QComboBox*>(&control)) {
    int item = value.isEmpty() ? -1 : list->findData(value);
    if (item < 0 && !value.isEmpty()) item = list->findText(value);
    if (item < 0 && (value.isEmpty() || or_none)) {
      for (int i = 0; i < list->count() && item < 0; ++i) {
        if (!GivesValue(list->itemData(i))) item = i;
      }
      if (item < 0 && value.isEmpty()) item = 0;
    }
    if (item >= 0) list->setCurrentIndex(item);
    return;
  }
  for (QRadioButton* radio : control.findChildren<QRadioButton*>()) {
    if (radio->property("choice").toString() == value) return radio->setChecked(true);
  }
}

// The settings keep a switch as a boolean and a spin box's value as a
// number, as they always have.
QVariant SettingOf(const QWidget& control, const QString& value) {
  if (qobject_cast<const QAbstractButton*>(&control)) return !value.isEmpty();
  if (const auto* spin = qobject_cast<const QSpinBox*>(&control))
    return value.isEmpty() ? spin->minimum() : value.toInt();
  return value;
}

QString ValueOfSetting(const QWidget& control, const QVariant& setting) {
  if (qobject_cast<const QAbstractButton*>(&control)) return setting.toBool() ? QStringLiteral("1") : QString();
  if (const auto* spin = qobject_cast<const QSpinBox*>(&control)) {
    const int value = setting.toInt();
    return value == spin->minimum() ? QString() : QString::number(value);
  }
  return setting.toString();
}

QString SettingKey(const velmora::OptionRow& row) {
  return QStringLiteral("options/") + QString::fromUtf8(row.setting.data(), qsizetype(row.setting.size()));
}

// The almanac page's 福神 and 财神 lists, which the options page holds but
// no query option reads (the almanac page asks with them), and their keys.
std::array<std::pair<QComboBox*, QString>, 2> AlmanacLists(const Ui::TForm1& ui) {
  return {{{ui.ComboBox_Fortune, QStringLiteral("options/almanac_fortune")},
           {ui.ComboBox_Wealth, QStringLiteral("options/almanac_wealth")}}};
}

}  // namespace

void FillOptionLists(Ui::TForm1& ui) {
  // A list of words (子时) gives each item its choice's name, in order.
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    auto* list = qobject_cast<QComboBox*>(ControlOf(ui, row));
    if (!list || row.words.empty()) continue;
    bool has_data = false;
    for (int i = 0; i < list->count(); ++i) has_data = has_data || list->itemData(i).isValid();
    if (has_data) continue;  // filled from a list of its own (the clocks)
    int item = 0;
    for (std::size_t i = 0; i < row.words.size() && item < list->count(); ++i) {
      bool first = true;
      for (std::size_t j = 0; j < i; ++j) first = first && row.words[j].choice != row.words[i].choice;
      if (first)
        list->setItemData(item++, QString::fromUtf8(row.words[i].word.data(), qsizetype(row.words[i].word.size())));
    }
  }
  // A list of numbers (大运步数) gives each item that is one in the row's
  // range its number; the item that is not (10（默认）) gives none.
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    auto* list = qobject_cast<QComboBox*>(ControlOf(ui, row));
    if (!list || row.form != velmora::OptionForm::kNumber) continue;
    for (int i = 0; i < list->count(); ++i) {
      if (velmora::OptionNumber(row, list->itemText(i).toStdString())) list->setItemData(i, list->itemText(i));
    }
  }
  // The sets of relations, in the calendar's order (常用 first), under the
  // form's captions; a set the form does not name, by its name.
  const std::vector<std::string>& relation_sets = velmora::RelationSetNames();
  for (std::size_t i = 0; i < relation_sets.size(); ++i) {
    const QString name = QString::fromStdString(relation_sets[i]);
    if (int(i) < ui.ComboBox_Relations->count())
      ui.ComboBox_Relations->setItemData(int(i), name);
    else
      ui.ComboBox_Relations->addItem(name, name);
  }
  // The 神煞 sets, the default first, then none.
  for (const std::string& name : velmora::ShenshaSetNames()) {
    ui.ComboBox_Shensha->addItem(QString::fromStdString(name), QString::fromStdString(name));
  }
  ui.ComboBox_Shensha->addItem(QStringLiteral("不列"));
  ui.ComboBox_Shensha->setCurrentIndex(ui.ComboBox_Shensha->findData(
      QString::fromUtf8(velmora::kDefaultShenshaSet.data(), qsizetype(velmora::kDefaultShenshaSet.size()))));
}

std::optional<velmora::QueryOptions> ReadOptionControls(const Ui::TForm1& ui, bool chart) {
  velmora::QueryOptions options;
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    const QWidget* control = ControlOf(ui, row);
    // A control turned off is not asked (闰月 without 农历; the place and the
    // longitude without true solar time; the longitude with a place).
    if (!control || !control->isEnabled() || (row.chart_only && !chart)) continue;
    // An empty control gives none, but a text box turned on asks for its
    // text (an empty longitude is refused as one).
    const QString value = ControlValue(*control);
    if (value.isEmpty() && !qobject_cast<const QLineEdit*>(control)) continue;
    if (velmora::ReadOptionValue(row, value.trimmed().toStdString(), options)) return std::nullopt;
  }
  return options;
}

void FillQueryControls(Ui::TForm1& ui, const velmora::SavedQuery& query, std::optional<velmora::Sex> sex) {
  velmora::QueryOptions options = query.options;
  options.sex = sex;
  // The options a saved chart keeps, in the table's order: the calendar
  // first (it relabels the month and day lists), the place before the true
  // solar switch, which enables the place and the longitude as they are.
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    QWidget* control = ControlOf(ui, row);
    if (!control || row.kept_as.empty()) continue;
    SetControlValue(*control, QString::fromStdString(velmora::OptionValueText(row, options)), true);
  }
  // The inputs after the calendar, whose lists they index: the month's
  // position (the lunar list names the months), the day's, the hour's.
  ui.Edit_Y->setText(QString::fromStdU16String(query.input.year));
  const auto position = [](const std::u16string& text, velmora::InputList list) {
    return QString::fromStdU16String(text).toInt() - list.first;
  };
  ui.ComboBox_M->setCurrentIndex(position(query.input.month, velmora::kMonthList));
  ui.ComboBox_D->setCurrentIndex(position(query.input.day, velmora::kDayList));
  ui.ComboBox_T->setCurrentIndex(position(query.input.hour, velmora::kHourList));
}

void KeepOptionControls(const Ui::TForm1& ui, QSettings& settings) {
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    if (const QWidget* control = ControlOf(ui, row))
      settings.setValue(SettingKey(row), SettingOf(*control, ControlValue(*control)));
  }
  for (const auto& [list, key] : AlmanacLists(ui)) settings.setValue(key, list->currentData().toString());
}

void RestoreOptionControls(Ui::TForm1& ui, const QSettings& settings) {
  if (!settings.contains(QStringLiteral("options/lunar"))) return;  // never kept: the form's defaults
  for (const velmora::OptionRow& row : velmora::OptionRows()) {
    QWidget* control = ControlOf(ui, row);
    if (!control || !settings.contains(SettingKey(row))) continue;
    SetControlValue(*control, ValueOfSetting(*control, settings.value(SettingKey(row))), false);
  }
  for (const auto& [list, key] : AlmanacLists(ui)) {
    if (const int i = list->findData(settings.value(key).toString()); i >= 0) list->setCurrentIndex(i);
  }
}
