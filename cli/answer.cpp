#include "cli/answer.h"

#include <nlohmann/json.hpp>

#include "query/input_lists.h"
#include "query/query_action.h"
#include "query/text_codec.h"

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

struct ListField {
  const char* name;
  InputList list;
};

// Empty when month, day and hour each hold one of their list's items; else
// the reason naming the first that does not.
std::string CheckListFields(const Fields& fields) {
  const ListField list_fields[] = {{"月（MONTH）", kMonthList}, {"日（DAY）", kDayList}, {"时（HOUR）", kHourList}};
  for (int i = 0; i < 3; ++i) {
    const std::string_view value = fields[i + 1];
    const ListField& field = list_fields[i];
    if (!IsListItem(value, field.list)) {
      return std::string(field.name) + "应为 " + std::to_string(field.list.first) + " 到 " +
             std::to_string(field.list.last) + " 之间的整数，而不是“" + std::string(value) + "”。";
    }
  }
  return {};
}

std::string Dump(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Answer Ask(const Fields& fields, bool json) {
  if (std::string problem = CheckListFields(fields); !problem.empty()) {
    return {Outcome::kRejected, {}, std::move(problem)};
  }
  const QueryInput input{Utf8ToUtf16(fields[0]), Utf8ToUtf16(fields[1]), Utf8ToUtf16(fields[2]),
                         Utf8ToUtf16(fields[3])};
  const ScriptResult result = json ? RunQueryFacts(input) : RunQuery(input);
  if (!result.text.empty()) {
    std::string text;
    if (json) {
      text = Utf16ToUtf8(result.text);
    } else {
      for (const std::u16string& line : ResultLines(result.text)) {
        if (!text.empty()) text += '\n';
        text += Utf16ToUtf8(line);
      }
    }
    return {Outcome::kResult, std::move(text), {}};
  }
  if (!result.message.empty()) return {Outcome::kRejected, {}, Utf16ToUtf8(result.message)};
  return {Outcome::kNoResult, {}, Utf16ToUtf8(kNoResultMessage)};
}

std::string FieldCountReason(std::size_t count) {
  return "每行应有四项（年、月、日、时），以制表符分隔，而这一行有 " + std::to_string(count) + " 项。";
}

std::string JsonLine(const Fields& fields, const Answer& answer) {
  Json object;
  object["input"] = {{"year", fields[0]}, {"month", fields[1]}, {"day", fields[2]}, {"hour", fields[3]}};
  if (answer.outcome == Outcome::kResult) {
    // The script's own JSON text: parsed, so that it is written once, in one style.
    Json facts = Json::parse(answer.text, nullptr, false);
    if (facts.is_object()) {
      for (auto& [key, value] : facts.items()) object[key] = std::move(value);
    } else {
      object["error"] = Utf16ToUtf8(kNoResultMessage);
    }
  } else {
    object["error"] = answer.reason;
  }
  return Dump(object);
}

std::string JsonLine(std::string_view line, const std::string& reason) {
  Json object;
  object["input"] = {{"line", line}};
  object["error"] = reason;
  return Dump(object);
}

}  // namespace velmora::cli
