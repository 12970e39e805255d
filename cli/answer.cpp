#include "cli/answer.h"

#include <nlohmann/json.hpp>

#include "query/input_lists.h"
#include "query/query_action.h"
#include "query/script_lists.h"
#include "query/text_codec.h"

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

struct ListField {
  const char* name;
  InputList list;
};

constexpr std::string_view kLeapMark = "闰";

std::string NotInList(const ListField& field, std::string_view value) {
  return std::string(field.name) + "应为 " + std::to_string(field.list.first) + " 到 " +
         std::to_string(field.list.last) + " 之间的整数，而不是“" + std::string(value) + "”。";
}

// People write 02 for February and 09:05 for five past nine: the number as
// the lists show it, without leading zeros ("0" for zeros only). Anything
// but digits is left as it is, to be rejected.
std::string_view WithoutLeadingZeros(std::string_view number) {
  while (number.size() > 1 && number[0] == '0') number.remove_prefix(1);
  return number;
}

// Whether `text`, without the white space around it that the calendar
// trims too (ASCII and Unicode spaces, line breaks, U+FEFF), is digits with
// at most a sign before them.
bool IsWholeNumber(std::string_view text) {
  static constexpr std::string_view kBlanks[] = {" ",
                                                 "\t",
                                                 "\n",
                                                 "\v",
                                                 "\f",
                                                 "\r",
                                                 "\xC2\xA0",
                                                 "\xE1\x9A\x80",
                                                 "\xE2\x80\xA8",
                                                 "\xE2\x80\xA9",
                                                 "\xE2\x80\xAF",
                                                 "\xE2\x81\x9F",
                                                 "\xE3\x80\x80",
                                                 "\xEF\xBB\xBF"};
  const auto blank_at_start = [](std::string_view t) -> std::size_t {
    for (std::string_view b : kBlanks) {
      if (t.starts_with(b)) return b.size();
    }
    // U+2000 to U+200A.
    return t.size() >= 3 && t.starts_with("\xE2\x80") && static_cast<unsigned char>(t[2]) >= 0x80 &&
                   static_cast<unsigned char>(t[2]) <= 0x8A
               ? 3
               : 0;
  };
  const auto blank_at_end = [](std::string_view t) -> std::size_t {
    for (std::string_view b : kBlanks) {
      if (t.ends_with(b)) return b.size();
    }
    return t.size() >= 3 && t.substr(t.size() - 3, 2) == "\xE2\x80" && static_cast<unsigned char>(t.back()) >= 0x80 &&
                   static_cast<unsigned char>(t.back()) <= 0x8A
               ? 3
               : 0;
  };
  for (std::size_t n; (n = blank_at_start(text)) != 0;) text.remove_prefix(n);
  for (std::size_t n; (n = blank_at_end(text)) != 0;) text.remove_suffix(n);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A lunar month or day by the name results give it, or people call it (正月
// or 正, 冬月, 腊; 初四, 廿三), as its number; the text itself when it is no
// name, for the number check to take or refuse.
std::string LunarNumber(std::string_view text, bool month) {
  std::u16string name = Utf8ToUtf16(text);
  if (month && name.size() > 1 && name.back() == u'月') name.pop_back();
  if (month) {
    const std::vector<LunarMonthName>& names = LunarMonthNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (name == names[i].written || name == names[i].called) return std::to_string(i + 1);
    }
  } else {
    const std::vector<std::u16string>& names = LunarDayNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (name == names[i]) return std::to_string(i + 1);
    }
  }
  return std::string(text);
}

}  // namespace

// The query's inputs and options from the fields, or the reason naming the
// first field that is not one of its list's items.
std::string ReadFields(const Fields& fields, const AskOptions& ask, QueryInput& input, QueryOptions& options) {
  std::string_view month = fields[1];
  std::string_view day = WithoutLeadingZeros(fields[2]);
  std::string_view hour = fields[3];
  std::string_view minute;
  options = ask.query;
  const bool lunar = options.calendar == InputCalendar::kLunar;
  // A lunar month and day may be written by their names (正月 初四, 闰四月).
  std::string month_number, day_number;
  if (lunar) {
    if (month.starts_with(kLeapMark)) {
      month.remove_prefix(kLeapMark.size());
      options.leap_month = true;
    }
    month_number = LunarNumber(month, true);
    day_number = LunarNumber(fields[2], false);
    month = month_number;
    day = WithoutLeadingZeros(day_number);
  }
  month = WithoutLeadingZeros(month);
  if (const std::size_t colon = hour.find(':'); colon != std::string_view::npos) {
    minute = hour.substr(colon + 1);
    hour = hour.substr(0, colon);
    const bool two_digits =
        minute.size() == 2 && minute[0] >= '0' && minute[0] <= '5' && minute[1] >= '0' && minute[1] <= '9';
    if (!two_digits) {
      return "分（时:分 中的分）应为 00 到 59 之间的两位数，而不是“" + std::string(fields[3]) + "”。";
    }
    options.minute = (minute[0] - '0') * 10 + (minute[1] - '0');
  }
  hour = WithoutLeadingZeros(hour);
  const ListField month_field{lunar ? "农历月" : "月", kMonthList};
  const ListField day_field{lunar ? "农历日" : "日", lunar ? kLunarDayList : kDayList};
  const ListField hour_field{"时", kHourList};
  // A year that is no whole number at all (abc, 1985.5) is named as such; a
  // number out of the range gets the calendar's own message.
  if (!IsWholeNumber(fields[0])) {
    return "年应为 1901 到 2050 之间的整数，而不是“" + std::string(fields[0]) + "”。";
  }
  if (!IsListItem(month, month_field.list)) return NotInList(month_field, fields[1]);
  if (!IsListItem(day, day_field.list)) return NotInList(day_field, fields[2]);
  if (!IsListItem(hour, hour_field.list)) return NotInList(hour_field, fields[3]);
  input = {Utf8ToUtf16(fields[0]), Utf8ToUtf16(month), Utf8ToUtf16(day), Utf8ToUtf16(hour)};
  return {};
}

namespace {

std::string Dump(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Answer Ask(const Fields& fields, const AskOptions& ask) {
  QueryInput input;
  QueryOptions options;
  if (std::string problem = ReadFields(fields, ask, input, options); !problem.empty()) {
    return {Outcome::kRejected, {}, {}, std::move(problem), {}};
  }
  // With JSON the facts are written as they are read, never built as a value.
  std::string facts_json;
  QueryAnswer answer = ask.json ? AskFactsAsJson(input, options, facts_json) : velmora::Ask(input, options, false);
  if (answer.HasResult()) {
    std::vector<std::string> lines = std::move(answer.lines);
    lines.insert(lines.end(), std::make_move_iterator(answer.chart_lines.begin()),
                 std::make_move_iterator(answer.chart_lines.end()));
    return {Outcome::kResult, std::move(lines), {}, {}, {}, std::move(facts_json)};
  }
  if (!answer.message.empty()) return {Outcome::kRejected, {}, {}, std::move(answer.message), {}};
  return {Outcome::kNoResult, {}, {}, std::string(kNoResultMessage), std::move(answer.error)};
}

std::string FieldCountReason(std::size_t count) {
  return "每行应有四项（年、月、日、时），以制表符分隔，而这一行有 " + std::to_string(count) + " 项。";
}

std::string JsonLine(const Fields& fields, const Answer& answer) {
  // `input`, the fields as given (any bytes: what is not UTF-8 is replaced),
  // then the facts' members, each written once, or the reason.
  const Json input = {{"year", fields[0]}, {"month", fields[1]}, {"day", fields[2]}, {"hour", fields[3]}};
  std::string line = "{\"input\":" + Dump(input);
  if (answer.outcome == Outcome::kResult && answer.facts_json.starts_with('{')) {
    // Its members after the input's (the calendar's facts hold no "input").
    if (answer.facts_json.size() > 2) {
      line += ',';
      line.append(answer.facts_json, 1, answer.facts_json.size() - 2);
    }
  } else {
    line +=
        ",\"error\":" + Dump(Json(answer.outcome == Outcome::kResult ? std::string(kNoResultMessage) : answer.reason));
  }
  return line + '}';
}

std::string JsonLine(std::string_view line, const std::string& reason) {
  Json object;
  object["input"] = {{"line", line}};
  object["error"] = reason;
  return Dump(object);
}

}  // namespace velmora::cli
