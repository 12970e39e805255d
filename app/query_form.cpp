#include "app/query_form.h"

#include <utility>

#include "query/input_lists.h"
#include "ui_form1.h"

namespace {

// The options page as its controls hold it.
struct OptionControls {
  bool lunar = false;
  bool leap = false;
  bool solar_terms = false;
  bool zi_split = false;
  int minute = -1;      // -1: 不详
  int uncertainty = 0;  // 0: none
  QString clock;        // a clock's name; empty: the time as entered
  bool true_solar = false;
  QString place;      // a built-in place's name; empty: the longitude typed
  QString longitude;  // as typed
  QString luck;       // "male", "female" or "none"
};

// Sets the controls in an order that lets each handler see the ones before:
// the calendar first (it relabels the month and day lists), the true solar
// switch after the place.
void Apply(Ui::TForm1& ui, const OptionControls& options) {
  (options.lunar ? ui.RadioButton_NL : ui.RadioButton_GL)->setChecked(true);
  ui.CheckBox_Leap->setChecked(options.lunar && options.leap);
  (options.solar_terms ? ui.RadioButton_SolarTerms : ui.RadioButton_LunarMonths)->setChecked(true);
  ui.ComboBox_Zi->setCurrentIndex(options.zi_split ? 1 : 0);
  ui.SpinBox_Minute->setValue(options.minute);
  ui.SpinBox_Uncertainty->setValue(options.uncertainty);
  const int clock = options.clock.isEmpty() ? 0 : ui.ComboBox_Clock->findData(options.clock);
  if (clock >= 0) ui.ComboBox_Clock->setCurrentIndex(clock);
  const int place =
      options.place.isEmpty() ? ui.ComboBox_Place->findData(-1) : ui.ComboBox_Place->findText(options.place);
  if (place >= 0) ui.ComboBox_Place->setCurrentIndex(place);
  ui.Edit_Longitude->setText(options.longitude);
  ui.CheckBox_TrueSolar->setChecked(options.true_solar);
  if (options.luck == QLatin1String("male")) ui.RadioButton_Male->setChecked(true);
  if (options.luck == QLatin1String("female")) ui.RadioButton_Female->setChecked(true);
  if (options.luck == QLatin1String("none")) ui.RadioButton_NoLuck->setChecked(true);
}

QString LuckOf(std::optional<velmora::Sex> sex) {
  if (!sex) return QStringLiteral("none");
  return QString::fromUtf8(velmora::NameOf(*sex));
}

}  // namespace

void FillQueryControls(Ui::TForm1& ui, const velmora::SavedQuery& query, std::optional<velmora::Sex> sex) {
  const velmora::QueryOptions& options = query.options;
  OptionControls controls;
  controls.lunar = options.calendar == velmora::InputCalendar::kLunar;
  controls.leap = options.leap_month;
  controls.solar_terms = options.convention == velmora::PillarConvention::kSolarTerms;
  controls.zi_split = options.zi == velmora::ZiConvention::kSplit;
  controls.minute = options.minute.value_or(-1);
  controls.uncertainty = options.uncertainty_minutes.value_or(0);
  if (options.clock) controls.clock = QString::fromUtf8(velmora::NameOf(*options.clock));
  controls.true_solar = options.birthplace.has_value();
  if (options.birthplace) {
    const bool listed = options.birthplace->name &&
                        ui.ComboBox_Place->findText(QString::fromStdU16String(*options.birthplace->name)) >= 0;
    if (listed) controls.place = QString::fromStdU16String(*options.birthplace->name);
    controls.longitude = QString::fromStdU16String(options.birthplace->longitude.written);
  }
  controls.luck = LuckOf(sex);
  Apply(ui, controls);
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
  settings.beginGroup(QStringLiteral("options"));
  settings.setValue(QStringLiteral("lunar"), ui.RadioButton_NL->isChecked());
  settings.setValue(QStringLiteral("leap"), ui.CheckBox_Leap->isChecked());
  settings.setValue(QStringLiteral("solar_terms"), ui.RadioButton_SolarTerms->isChecked());
  settings.setValue(QStringLiteral("zi_split"), ui.ComboBox_Zi->currentIndex() == 1);
  settings.setValue(QStringLiteral("minute"), ui.SpinBox_Minute->value());
  settings.setValue(QStringLiteral("uncertainty"), ui.SpinBox_Uncertainty->value());
  settings.setValue(QStringLiteral("clock"), ui.ComboBox_Clock->currentData().toString());
  settings.setValue(QStringLiteral("true_solar"), ui.CheckBox_TrueSolar->isChecked());
  const bool typed = ui.ComboBox_Place->currentData().toInt() < 0;
  settings.setValue(QStringLiteral("place"), typed ? QString() : ui.ComboBox_Place->currentText());
  settings.setValue(QStringLiteral("longitude"), ui.Edit_Longitude->text());
  settings.setValue(QStringLiteral("luck"), ui.RadioButton_Male->isChecked()     ? QStringLiteral("male")
                                            : ui.RadioButton_Female->isChecked() ? QStringLiteral("female")
                                                                                 : QStringLiteral("none"));
  settings.setValue(QStringLiteral("almanac_fortune"), ui.ComboBox_Fortune->currentData().toString());
  settings.setValue(QStringLiteral("almanac_wealth"), ui.ComboBox_Wealth->currentData().toString());
  settings.endGroup();
}

void RestoreOptionControls(Ui::TForm1& ui, const QSettings& settings) {
  const QString group = QStringLiteral("options/");
  if (!settings.contains(group + QStringLiteral("lunar"))) return;  // never kept: the form's defaults
  const auto value = [&](const char* key) { return settings.value(group + QLatin1String(key)); };
  OptionControls controls;
  controls.lunar = value("lunar").toBool();
  controls.leap = value("leap").toBool();
  controls.solar_terms = value("solar_terms").toBool();
  controls.zi_split = value("zi_split").toBool();
  controls.minute = value("minute").toInt();
  controls.uncertainty = value("uncertainty").toInt();
  controls.clock = value("clock").toString();
  controls.true_solar = value("true_solar").toBool();
  controls.place = value("place").toString();
  controls.longitude = value("longitude").toString();
  controls.luck = value("luck").toString();
  Apply(ui, controls);
  // The almanac's 福神 and 财神, by their names.
  for (const auto& [combo, key] : {std::pair{ui.ComboBox_Fortune, "almanac_fortune"}, {ui.ComboBox_Wealth, "almanac_wealth"}}) {
    if (const int i = combo->findData(value(key).toString()); i >= 0) combo->setCurrentIndex(i);
  }
}
