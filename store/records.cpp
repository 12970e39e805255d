/*
 * Validates saved charts, converts them to and from one-line JSON, and parses the short text forms
 * typed on the command line (pillar filters and birth-date ranges), along with enum names and UTC
 * timestamps. The JSON readers below report a bad field by throwing through Refuse.
 * ChartFromJsonLine catches that failure and returns it as the error of its Result, so a malformed
 * line never escapes as an exception. ChartFromJsonLine checks only shapes and types. Ranges, text
 * encoding and duplicate tags are judged separately by InvalidReason.
 */
#include "records.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>

#include "json_depth.h"
#include "query/request_json_value.h"
#include "sqlite.h"

namespace velmora {
namespace store {
namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) without NUL, which SQLite's text functions would stop at.
bool IsCleanText(std::string_view text) {
  // The lead byte gives the sequence length and its payload bits. For "é" (C3 A9), C3 gives length
  // 2 and code 0x03, and the loop makes (0x03<<6)|0x29 = 0xE9. A stray continuation byte
  // (0x80–0xBF) or a byte 0xF8 or above as a lead falls to the final else and is refused.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0) return false;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    char32_t code;
    if ((byte & 0xE0) == 0xC0) {
      length = 2, code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, code = byte & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before any byte past the end is read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, so entries 0 and 1 are never read. An overlong C0 80 decodes to
    // 0, which is below 0x80 and is refused.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

// Returns the first failed check, in this order, as a user-facing message, or nullopt when every
// check passes.
std::optional<std::string> InvalidReason(const SavedChart& chart) {
  if (chart.name.empty()) return "缺少姓名";
  if (!IsCleanText(chart.name)) return "姓名不是有效的 UTF-8 文本";
  if (!IsCleanText(chart.note)) return "备注不是有效的 UTF-8 文本";
  // The views point into chart.tags, which outlives the set. Tags count as duplicates only when
  // they are byte-for-byte equal.
  std::set<std::string_view> seen;
  for (const auto& tag : chart.tags) {
    if (tag.empty()) return "标签不能为空";
    if (!IsCleanText(tag)) return "标签不是有效的 UTF-8 文本";
    if (!seen.insert(tag).second) return "标签“" + tag + "”重复";
  }
  const BirthEntry& birth = chart.birth;
  if (birth.year < 1 || birth.year > 9999) return "年份应在 1 到 9999 之间";
  if (birth.month < 1 || birth.month > 12) return "月份应在 1 到 12 之间";
  // The upper bound depends only on the calendar, not the month, so a Gregorian February 31 passes
  // here.
  const int last_day = birth.calendar == InputCalendar::kLunar ? 30 : 31;
  if (birth.day < 1 || birth.day > last_day) return "日应在 1 到 " + std::to_string(last_day) + " 之间";
  if (birth.hour < 0 || birth.hour > 23) return "时应在 0 到 23 之间";
  if (birth.minute && (*birth.minute < 0 || *birth.minute > 59)) return "分应在 0 到 59 之间";
  if (birth.leap_month && birth.calendar != InputCalendar::kLunar) return "闰月只用于农历日期";
  // A present but empty clock, place or shensha name is refused, whereas the note may be empty.
  if (birth.clock && (birth.clock->empty() || !IsCleanText(*birth.clock))) return "时钟名称无效";
  if (birth.place && (birth.place->empty() || !IsCleanText(*birth.place))) return "出生地名称无效";
  if (birth.longitude && !(std::isfinite(*birth.longitude) && std::fabs(*birth.longitude) <= 180))
    return "经度应在 -180 到 180 之间";
  if (birth.uncertainty_minutes && (*birth.uncertainty_minutes < 1 || *birth.uncertainty_minutes > 180))
    return "误差应在 1 到 180 分钟之间";
  if (birth.shensha && (birth.shensha->empty() || !IsCleanText(*birth.shensha))) return "神煞规则集名称无效";
  if (birth.flow_year && (*birth.flow_year < 1901 || *birth.flow_year > 2050)) return "流年应在 1901 到 2050 之间";
  if (birth.flow_month && (*birth.flow_month < 1 || *birth.flow_month > 12)) return "流月应在 1 到 12 之间";
  // A flow month given without a flow year is refused even when its value is in range.
  if (birth.flow_month && !birth.flow_year) return "流月只与流年同用";
  // The choices kept by their option rows, as the rows read them.
  if (std::optional<std::string> problem = KeptChoicesProblem(birth.choices)) return problem;
  return std::nullopt;
}

// Each '0' in the pattern demands a digit and every other character must match exactly, so
// std::stoi below only ever sees digits. The year is not range-checked. Seconds may reach 60, and
// the day is not checked against its month.
bool IsTimestamp(std::string_view text) {
  if (text.size() != 20) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = "0000-00-00T00:00:00Z"[i];
    if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
  }
  auto number = [&](std::size_t at, std::size_t length) { return std::stoi(std::string(text.substr(at, length))); };
  return number(5, 2) >= 1 && number(5, 2) <= 12 && number(8, 2) >= 1 && number(8, 2) <= 31 && number(11, 2) <= 23 &&
         number(14, 2) <= 59 && number(17, 2) <= 60;
}

// Produces the same "YYYY-MM-DDTHH:MM:SSZ" shape that IsTimestamp accepts, for example
// "2024-03-05T07:08:09Z".
std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace store

// ---- Names ----

std::string_view ToString(Sex sex) { return sex == Sex::kMale ? "male" : "female"; }
// Each ToString below has two outcomes: any value other than the one tested gets the other name.
std::string_view ToString(InputCalendar calendar) {
  return calendar == InputCalendar::kGregorian ? "gregorian" : "lunar";
}
std::string_view ToString(PillarConvention convention) {
  return convention == PillarConvention::kLunarMonths ? "lunar_months" : "solar_terms";
}
std::string_view ToString(ZiConvention convention) { return convention == ZiConvention::kAt23 ? "23:00" : "split"; }

// The Parse functions accept the names that ToString writes. Some also accept aliases that
// ToString never produces.
std::optional<Sex> ParseSex(std::string_view text) {
  if (text == "male") return Sex::kMale;
  if (text == "female") return Sex::kFemale;
  return std::nullopt;
}
std::optional<InputCalendar> ParseInputCalendar(std::string_view text) {
  // "solar" is also read: the word for the Gregorian calendar in some files.
  if (text == "solar" || text == "gregorian") return InputCalendar::kGregorian;
  if (text == "lunar") return InputCalendar::kLunar;
  return std::nullopt;
}
std::optional<PillarConvention> ParsePillarConvention(std::string_view text) {
  if (text == "lunar_months") return PillarConvention::kLunarMonths;
  if (text == "solar_terms") return PillarConvention::kSolarTerms;
  return std::nullopt;
}
std::optional<ZiConvention> ParseZiConvention(std::string_view text) {
  // "23" is read as an alias of "23:00". Writing always uses "23:00".
  if (text == "23:00" || text == "23") return ZiConvention::kAt23;
  if (text == "split") return ZiConvention::kSplit;
  return std::nullopt;
}

// ---- JSON Lines ----

namespace {

using Json = nlohmann::ordered_json;

// The format of a line; a line of a later format is refused by this build.
constexpr int kLineFormat = 1;

// Must not return. ChartFromJsonLine catches store::StoreFailure around every call that can reach
// it.
[[noreturn]] void Refuse(std::string reason) { store::Fail(StoreError::Kind::kInvalid, std::move(reason)); }

// An explicit JSON null is treated the same as a missing key.
const Json* Member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string TextMember(const Json& object, const char* key, const char* what) {
  const Json* value = Member(object, key);
  if (value == nullptr) Refuse(std::string("缺少") + what + "（" + key + "）");
  if (!value->is_string()) Refuse(std::string(what) + "（" + key + "）应为字符串");
  return value->get<std::string>();
}

std::optional<std::string> OptionalText(const Json& object, const char* key, const char* what) {
  if (Member(object, key) == nullptr) return std::nullopt;
  return TextMember(object, key, what);
}

// Unsigned values are tested first because get<std::int64_t> on an unsigned above INT64_MAX would
// wrap to a negative. For example, 2^63 would otherwise slip past the signed check. The range
// ±100000 keeps the cast to int lossless.
std::optional<int> OptionalInt(const Json& object, const char* key, const char* what) {
  const Json* value = Member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number_integer()) Refuse(std::string(what) + "（" + key + "）应为整数");
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > 100000)
    Refuse(std::string(what) + "（" + key + "）超出范围");
  const auto number = value->get<std::int64_t>();
  if (number < -100000 || number > 100000) Refuse(std::string(what) + "（" + key + "）超出范围");
  return static_cast<int>(number);
}

}  // namespace

// ordered_json keeps the keys in this insertion order. An id of 0 and absent optionals are left
// out, while note and tags are always written.
std::string ChartToJsonLine(const SavedChart& chart) {
  Json line = Json::object();
  line["velmora_chart"] = kLineFormat;
  if (chart.id != 0) line["id"] = chart.id;
  line["name"] = chart.name;
  if (chart.sex) line["sex"] = ToString(*chart.sex);
  line["birth"] = BirthJsonValue(chart.birth);
  line["note"] = chart.note;
  line["tags"] = chart.tags;
  if (chart.created) line["created"] = *chart.created;
  if (chart.changed) line["changed"] = *chart.changed;
  if (chart.pillars)
    line["pillars"] = {{"year", chart.pillars->year},
                       {"month", chart.pillars->month},
                       {"day", chart.pillars->day},
                       {"hour", chart.pillars->hour}};
  // Text read back from a file that another program changed may not be
  // UTF-8; it is written with replacement characters rather than not at all.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Depth is checked on the raw text before parsing, so deeply nested input is refused without being
// parsed. With exceptions turned off, a parse failure yields a discarded value instead of
// throwing.
Result<SavedChart> ChartFromJsonLine(std::string_view text) {
  if (store::NestsDeeperThan(text, kMaxJsonDepth))
    return StoreError{StoreError::Kind::kInvalid, "JSON 嵌套超过 " + std::to_string(kMaxJsonDepth) + " 层"};
  const Json line = Json::parse(text.begin(), text.end(), nullptr, false);
  if (line.is_discarded()) return StoreError{StoreError::Kind::kInvalid, "不是有效的 JSON"};
  if (!line.is_object()) return StoreError{StoreError::Kind::kInvalid, "不是 JSON 对象"};
  try {
    // A missing format number is accepted, as is any number at or below kLineFormat. Only a larger
    // number is refused.
    if (const auto format = OptionalInt(line, "velmora_chart", "格式版本"); format && *format > kLineFormat)
      Refuse("由更新版本的 Velmora 写成（格式 " + std::to_string(*format) + "）");
    SavedChart chart;
    if (const Json* id = Member(line, "id")) {
      // Zero, negative and non-integer ids are refused. An absent id leaves chart.id at its
      // default.
      if (!id->is_number_integer() || id->get<std::int64_t>() < 1) Refuse("编号（id）应为正整数");
      chart.id = id->get<std::int64_t>();
    }
    chart.name = TextMember(line, "name", "姓名");
    if (const auto sex = OptionalText(line, "sex", "性别")) {
      const auto parsed = ParseSex(*sex);
      if (!parsed) Refuse("性别“" + *sex + "”无效");
      chart.sex = parsed;
    }
    const Json* birth = Member(line, "birth");
    if (birth == nullptr) Refuse("缺少出生信息（birth）");
    if (!birth->is_object()) Refuse("出生信息（birth）应为对象");
    try {
      // A refusal from the birth reader is turned into the same kInvalid error as every other
      // field.
      chart.birth = BirthFromJsonValue(*birth);
    } catch (const BirthJsonRefusal& refusal) {
      Refuse(refusal.reason);
    }
    // A missing note becomes the empty string. Missing tags leave the list empty.
    chart.note = OptionalText(line, "note", "备注").value_or("");
    if (const Json* tags = Member(line, "tags")) {
      if (!tags->is_array()) Refuse("标签（tags）应为字符串数组");
      for (const auto& tag : *tags) {
        if (!tag.is_string()) Refuse("标签（tags）应为字符串数组");
        chart.tags.push_back(tag.get<std::string>());
      }
    }
    chart.created = OptionalText(line, "created", "建立时间");
    chart.changed = OptionalText(line, "changed", "修改时间");
    // When pillars is present, all four members must be strings. A partial object is refused.
    if (const Json* pillars = Member(line, "pillars")) {
      if (!pillars->is_object()) Refuse("八字（pillars）应为对象");
      chart.pillars = FourPillars{TextMember(*pillars, "year", "年柱"), TextMember(*pillars, "month", "月柱"),
                                  TextMember(*pillars, "day", "日柱"), TextMember(*pillars, "hour", "时柱")};
    }
    return chart;
  } catch (const store::StoreFailure& failure) {
    return failure.error;
  }
}

// ---- Command-line forms ----

std::optional<PillarFilter> ParsePillarFilter(std::string_view text) {
  // The input is either "position:pillar" or a bare pillar. A bare pillar leaves position at its
  // default.
  static constexpr std::pair<std::string_view, PillarPosition> kPositions[] = {
      {"年", PillarPosition::kYear},     {"月", PillarPosition::kMonth}, {"日", PillarPosition::kDay},
      {"时", PillarPosition::kHour},     {"時", PillarPosition::kHour},  {"year", PillarPosition::kYear},
      {"month", PillarPosition::kMonth}, {"day", PillarPosition::kDay},  {"hour", PillarPosition::kHour}};
  PillarFilter filter;
  std::size_t colon = text.find(':');
  std::size_t colon_size = 1;
  // Whichever separator comes first wins, the ASCII ':' or the full-width '：' (three bytes in
  // UTF-8). When no ASCII colon exists, colon is npos, so any wide colon is earlier. For example,
  // "日：甲子" gives position kDay and pillar "甲子".
  if (const std::size_t wide = text.find("："); wide != std::string_view::npos && wide < colon) {
    colon = wide;
    colon_size = std::string_view("：").size();
  }
  if (colon != std::string_view::npos) {
    const std::string_view position = text.substr(0, colon);
    const auto found = std::find_if(std::begin(kPositions), std::end(kPositions),
                                    [&](const auto& entry) { return entry.first == position; });
    // An unknown position word rejects the whole filter rather than being read as part of the
    // pillar.
    if (found == std::end(kPositions)) return std::nullopt;
    filter.position = found->second;
    text.remove_prefix(colon + colon_size);
  }
  // An empty pillar, whether alone or after a separator as in "year:", is refused. The pillar text
  // itself is not checked.
  if (text.empty()) return std::nullopt;
  filter.pillar = std::string(text);
  return filter;
}

namespace {

// YYYY, YYYY-MM or YYYY-MM-DD; a partial date as its first day, or, as the
// end of a range, its last (day 31 of any month: the bound compares as a
// number).
std::optional<Date> ParseBound(std::string_view text, bool end) {
  // The year starts at 0, and month and day start at the range end or start. For example,
  // "2024-02" gives {2024,2,1} as a start and {2024,2,31} as an end.
  Date date{0, end ? 12 : 1, end ? 31 : 1};
  int* parts[] = {&date.year, &date.month, &date.day};
  std::size_t part = 0;
  while (true) {
    const std::size_t dash = text.find('-');
    const std::string_view field = text.substr(0, dash);
    // Rejects an empty field (as in "2024-" or "--"), a field of more than four digits, and a
    // fourth field. The year itself is never range-checked.
    if (field.empty() || field.size() > 4 || part > 2) return std::nullopt;
    int value = 0;
    for (const char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    *parts[part++] = value;
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  return date;
}

}  // namespace

// Accepts "A..B", "A..", "..B", or a single "A" that covers its whole period. For example, "1990"
// gives 1990-01-01 to 1990-12-31, and "..1990-05" leaves from unset with to = 1990-05-31. The
// outputs are written only on success, and from is not compared with to.
bool ParseBornRange(std::string_view text, std::optional<Date>& from, std::optional<Date>& to) {
  std::optional<Date> first, last;
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    first = ParseBound(text, false);
    last = ParseBound(text, true);
    if (!first || !last) return false;
  } else {
    const std::string_view left = text.substr(0, dots), right = text.substr(dots + 2);
    // A bare ".." is refused, since it would filter nothing.
    if (left.empty() && right.empty()) return false;
    if (!left.empty() && !(first = ParseBound(left, false))) return false;
    if (!right.empty() && !(last = ParseBound(right, true))) return false;
  }
  from = first;
  to = last;
  return true;
}

}  // namespace velmora
