/*
 * Writes a birth entry as a JSON object and reads one back, refusing with a Chinese message any
 * value that cannot be a birth. The kBirthKeys table gives each birth field its key, its message
 * name, whether it is required, and a writer and a reader. Option rows whose choice is kept under
 * a single key of its own follow the table's keys, and are read through the command line's own
 * option reader. Every refusal is a BirthJsonRefusal thrown by Refuse. BirthFromJson catches it
 * and returns nullopt with the reason.
 */
#include "velmora/request_json.h"

#include <cstdint>
#include <iterator>

#include "query/request_json_value.h"
#include "velmora/option_table.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

// Callers of BirthFromJsonValue must catch this; BirthFromJson does.
[[noreturn]] void Refuse(std::string reason) { throw BirthJsonRefusal{std::move(reason)}; }

// "时钟（clock）": a field as the messages name it.
std::string Field(const char* what, const char* key) { return std::string(what) + "（" + key + "）"; }

// A value as a message quotes it: short, on one line.
std::string Quoted(const Json& value) {
  // Strings are shown as their own text; other values are shown as compact JSON, with invalid
  // UTF-8 replaced rather than thrown on.
  std::string text =
      value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The cut at 40 bytes backs up over UTF-8 continuation bytes. Example: with 45 bytes of
  // three-byte characters, byte 40 falls inside the 14th character (bytes 39–41), so the cut moves
  // to 39 and keeps 13 characters.
  if (text.size() > 40) {
    std::size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "…";
  }
  return "“" + text + "”";
}

// Only JSON integers pass, so 3.0 and "3" are refused; the range is −100000 to 100000 inclusive.
int IntOf(const Json& value, const char* what, const char* key) {
  if (!value.is_number_integer()) Refuse(Field(what, key) + "应为整数，而不是" + Quoted(value));
  // Tested first because get<int64_t> would wrap a huge unsigned value to a negative number, which
  // could then fall inside the range below.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > 100000)
    Refuse(Field(what, key) + Quoted(value) + "超出范围");
  const auto number = value.get<std::int64_t>();
  if (number < -100000 || number > 100000) Refuse(Field(what, key) + Quoted(value) + "超出范围");
  return static_cast<int>(number);
}

bool BoolOf(const Json& value, const char* what, const char* key) {
  if (!value.is_boolean()) Refuse(Field(what, key) + "应为 true 或 false，而不是" + Quoted(value));
  return value.get<bool>();
}

std::string TextOf(const Json& value, const char* what, const char* key) {
  if (!value.is_string()) Refuse(Field(what, key) + "应为字符串，而不是" + Quoted(value));
  return value.get<std::string>();
}

// The value must be a string that `parse` accepts; the message quotes the value as given.
template <typename T>
T NamedOf(const Json& value, const char* what, const char* key, std::optional<T> (*parse)(std::string_view)) {
  const std::optional<T> parsed = parse(TextOf(value, what, key));
  if (!parsed) Refuse(Field(what, key) + Quoted(value) + "无效");
  return *parsed;
}

std::optional<InputCalendar> CalendarNamed(std::string_view text) {
  // "solar" is also read: the word for the Gregorian calendar in some files.
  if (text == "gregorian" || text == "solar") return InputCalendar::kGregorian;
  if (text == "lunar") return InputCalendar::kLunar;
  return std::nullopt;
}
std::optional<PillarConvention> ConventionNamed(std::string_view text) {
  if (text == NameOf(PillarConvention::kLunarMonths)) return PillarConvention::kLunarMonths;
  if (text == NameOf(PillarConvention::kSolarTerms)) return PillarConvention::kSolarTerms;
  return std::nullopt;
}
std::optional<ZiConvention> ZiNamed(std::string_view text) {
  // "23" is another spelling for reading only; writing always uses NameOf's "23:00".
  if (text == "23:00" || text == "23") return ZiConvention::kAt23;
  if (text == "split") return ZiConvention::kSplit;
  return std::nullopt;
}
// The birth keeps the clock as the text given, once ClockNamed knows it.
std::optional<std::string> KnownClock(std::string_view text) {
  if (!ClockNamed(text)) return std::nullopt;
  return std::string(text);
}

// One key of the object: its field's name for messages, whether a birth
// must have it, how it is written (nothing when not given) and read (never
// called for null, which is "not given").
struct BirthKey {
  // The JSON key, matched exactly on reading.
  const char* key;
  // The field's Chinese name in messages.
  const char* what;
  // A required key that is absent or null is refused as missing.
  bool required;
  // Optional fields that are not set write nothing, so the key is absent rather than null.
  void (*write)(const BirthEntry& birth, Json& object, const char* key);
  // Reports bad values through Refuse.
  void (*read)(const Json& value, BirthEntry& birth, const char* what, const char* key);
};

// The rows in the order the object is written; later versions add rows at
// the end, so that the births of earlier ones keep their text.
const BirthKey kBirthKeys[] = {
    {"calendar", "历法", true,
     [](const BirthEntry& b, Json& o, const char* k) {
       // Any calendar but lunar is written "gregorian"; a read "solar" therefore comes back as
       // "gregorian".
       o[k] = b.calendar == InputCalendar::kLunar ? "lunar" : "gregorian";
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.calendar = NamedOf(v, w, k, CalendarNamed); }},
    {"year", "年", true, [](const BirthEntry& b, Json& o, const char* k) { o[k] = b.year; },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.year = IntOf(v, w, k); }},
    {"month", "月", true, [](const BirthEntry& b, Json& o, const char* k) { o[k] = b.month; },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.month = IntOf(v, w, k); }},
    {"day", "日", true, [](const BirthEntry& b, Json& o, const char* k) { o[k] = b.day; },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.day = IntOf(v, w, k); }},
    {"hour", "时", true, [](const BirthEntry& b, Json& o, const char* k) { o[k] = b.hour; },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.hour = IntOf(v, w, k); }},
    {"minute", "分", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.minute) o[k] = *b.minute;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.minute = IntOf(v, w, k); }},
    {"leap_month", "闰月", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       // False is not written; absent and false mean the same.
       if (b.leap_month) o[k] = true;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.leap_month = BoolOf(v, w, k); }},
    {"clock", "时钟", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.clock) o[k] = *b.clock;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.clock = NamedOf(v, w, k, KnownClock); }},
    {"place", "出生地", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.place) o[k] = *b.place;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.place = TextOf(v, w, k); }},
    {"longitude", "经度", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.longitude) o[k] = *b.longitude;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) {
       // Integers and fractions are both taken.
       if (!v.is_number()) Refuse(Field(w, k) + "应为数，而不是" + Quoted(v));
       b.longitude = v.get<double>();
     }},
    {"pillars", "排柱方法", false,
     [](const BirthEntry& b, Json& o, const char* k) { o[k] = std::string(NameOf(b.pillars)); },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.pillars = NamedOf(v, w, k, ConventionNamed); }},
    {"zi", "子时方法", false, [](const BirthEntry& b, Json& o, const char* k) { o[k] = std::string(NameOf(b.zi)); },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.zi = NamedOf(v, w, k, ZiNamed); }},
    {"chart", "命盘", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.chart) o[k] = true;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.chart = BoolOf(v, w, k); }},
    {"uncertainty_minutes", "误差", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.uncertainty_minutes) o[k] = *b.uncertainty_minutes;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.uncertainty_minutes = IntOf(v, w, k); }},
    {"relations", "刑冲合会", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.relations) o[k] = true;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.relations = BoolOf(v, w, k); }},
    {"shensha", "神煞规则集", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       // The rule-set name is stored as given, without a check here.
       if (b.shensha) o[k] = *b.shensha;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.shensha = TextOf(v, w, k); }},
    {"flow_year", "流年", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.flow_year) o[k] = *b.flow_year;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.flow_year = IntOf(v, w, k); }},
    {"flow_month", "流月", false,
     [](const BirthEntry& b, Json& o, const char* k) {
       if (b.flow_month) o[k] = *b.flow_month;
     },
     [](const Json& v, BirthEntry& b, const char* w, const char* k) { b.flow_month = IntOf(v, w, k); }},
};

// ---- The choices kept by their option rows, after the keys above.

const BirthKey* BirthKeyNamed(std::string_view key) {
  // Keys are distinct, so the first match is the only one.
  for (const BirthKey& each : kBirthKeys) {
    if (key == each.key) return &each;
  }
  return nullptr;
}

// Table keys never match here, since KeepsOwnKey excludes them.
const OptionRow* RowKeeping(std::string_view key) {
  for (const OptionRow& row : OptionRows()) {
    if (row.kept_as == key && KeepsOwnKey(row)) return &row;
  }
  return nullptr;
}

// A row's value as JSON: a switch as true, a number as a number, a word or
// a text as the command line writes it.
void WriteKeptChoice(const OptionRow& row, const QueryOptions& choices, Json& object) {
  // Rows are only written when given, so a switch is written only as true.
  const std::string key(row.kept_as);
  switch (row.form) {
    case OptionForm::kSwitch:
      object[key] = true;
      break;
    case OptionForm::kNumber:
      object[key] = row.get(choices);
      break;
    default:
      // Words and texts use the same text as OptionValueText gives.
      object[key] = OptionValueText(row, choices);
  }
}

// Reads a row's JSON value as the command line reads its value, so that the
// row's range and words are checked.
void ReadKeptChoice(const OptionRow& row, const Json& value, QueryOptions& choices) {
  // The message names the option by its flag.
  const std::string what = "选项 " + std::string(row.flag);
  const std::string key(row.kept_as);
  std::string text;
  switch (row.form) {
    case OptionForm::kSwitch:
      // A false switch leaves the choice unset, as if the key were absent; true is read with empty
      // text.
      if (!BoolOf(value, what.c_str(), key.c_str())) return;
      break;
    case OptionForm::kNumber:
      // Numbers go back to decimal text (30 becomes "30") so the row's own parsing and range
      // apply.
      text = std::to_string(IntOf(value, what.c_str(), key.c_str()));
      break;
    default:
      text = TextOf(value, what.c_str(), key.c_str());
  }
  // A problem from ReadOptionValue is replaced by a message naming the key and quoting the value.
  if (ReadOptionValue(row, text, choices)) Refuse(Field(what.c_str(), key.c_str()) + Quoted(value) + "无效");
}

}  // namespace

// Only a query-scope row with one plain key that is not a table key keeps its own key, so no key
// is written twice.
bool KeepsOwnKey(const OptionRow& row) {
  // Several keys, or the chart's own ("chart.sex"), or a key of the table
  // above: kept by the birth's own fields.
  return row.scope == OptionScope::kQuery && !row.kept_as.empty() &&
         row.kept_as.find_first_of(" .") == std::string_view::npos && !BirthKeyNamed(row.kept_as);
}

// Rows not given in `from` leave `to` untouched. The typed getter and setter are used when the row
// has them; otherwise the choice goes through its text.
void CopyKeptChoices(const QueryOptions& from, QueryOptions& to) {
  for (const OptionRow& row : OptionRows()) {
    if (!KeepsOwnKey(row) || !OptionGiven(row, from)) continue;
    if (row.get)
      row.set(to, row.get(from));
    else
      row.read(row.text(from), to);
  }
}

// Each given choice's text is read again into a scratch set, checked as reading the saved birth
// would check it; the first problem's text is returned.
std::optional<std::string> KeptChoicesProblem(const QueryOptions& choices) {
  QueryOptions again;
  for (const OptionRow& row : OptionRows()) {
    if (!KeepsOwnKey(row) || !OptionGiven(row, choices)) continue;
    if (std::optional<OptionProblem> problem = ReadOptionValue(row, OptionValueText(row, choices), again))
      return problem->text;
  }
  return std::nullopt;
}

// Table keys come first in table order, then option rows in OptionRows order; ordered_json keeps
// that order in the dump.
Json BirthJsonValue(const BirthEntry& birth) {
  Json object = Json::object();
  for (const BirthKey& row : kBirthKeys) row.write(birth, object, row.key);
  for (const OptionRow& row : OptionRows()) {
    if (KeepsOwnKey(row) && OptionGiven(row, birth.choices)) WriteKeptChoice(row, birth.choices, object);
  }
  return object;
}

BirthEntry BirthFromJsonValue(const Json& object) {
  if (!object.is_object()) Refuse("出生信息（birth）应为对象");
  BirthEntry birth;
  // Marks each present, non-null table key by its table index.
  bool seen[std::size(kBirthKeys)] = {};
  for (const auto& item : object.items()) {
    const BirthKey* row = BirthKeyNamed(item.key());
    const OptionRow* option = row ? nullptr : RowKeeping(item.key());
    // A key this build does not know may change what the birth means (an
    // option of a later version): refused rather than dropped.
    if (row == nullptr && option == nullptr) Refuse("出生信息含有不认识的项“" + item.key() + "”");
    // The unknown-key test runs first, so an unknown key is refused even when null; a null
    // required key counts as missing.
    if (item.value().is_null()) continue;
    if (option != nullptr) {
      ReadKeptChoice(*option, item.value(), birth.choices);
      continue;
    }
    // The pointer difference is the row's index in kBirthKeys.
    seen[row - kBirthKeys] = true;
    row->read(item.value(), birth, row->what, row->key);
  }
  // Checked after every key is read, so key order does not matter.
  for (std::size_t i = 0; i < std::size(kBirthKeys); ++i) {
    if (kBirthKeys[i].required && !seen[i]) Refuse("缺少" + Field(kBirthKeys[i].what, kBirthKeys[i].key));
  }
  return birth;
}

std::string BirthToJson(const BirthEntry& birth) {
  // Compact, with invalid UTF-8 replaced rather than thrown on.
  return BirthJsonValue(birth).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<BirthEntry> BirthFromJson(std::string_view json, std::string* why) {
  // Exceptions are off: malformed text gives a discarded value, refused inside the try so that its
  // reason reaches `why`.
  const Json object = Json::parse(json.begin(), json.end(), nullptr, false);
  try {
    if (object.is_discarded()) Refuse("出生信息不是有效的 JSON");
    return BirthFromJsonValue(object);
  } catch (const BirthJsonRefusal& refusal) {
    // With a null `why`, only nullopt tells of the refusal.
    if (why != nullptr) *why = refusal.reason;
    return std::nullopt;
  }
}

}  // namespace velmora
