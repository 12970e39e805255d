#pragma once
// Helpers shared by the core tests: running a query from UTF-8 texts,
// reading the result line by line and the facts as JSON, naming a
// birthplace, and evaluating the calendar's modules.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/query_action.h"
#include "query/script_modules.h"
#include "query/text_codec.h"
#include "velmora/query.h"

namespace velmora::testing {

inline QueryInput Input(const std::string& year, const std::string& month, const std::string& day,
                        const std::string& hour) {
  return {Utf8ToUtf16(year), Utf8ToUtf16(month), Utf8ToUtf16(day), Utf8ToUtf16(hour)};
}

// The result text's lines in UTF-8; none for no result.
inline std::vector<std::string> ResultLinesUtf8(const ScriptResult& result) {
  std::vector<std::string> lines;
  for (const std::u16string& line : ResultLines(result.text)) lines.push_back(Utf16ToUtf8(line));
  return lines;
}

// The lines of a query with options, as the front ends ask it, in UTF-8.
inline std::vector<std::string> AskLines(const QueryInput& input, const QueryOptions& options) {
  return Ask(input, options).lines;
}

inline std::vector<std::string> QueryLines(const std::string& year, const std::string& month, const std::string& day,
                                           const std::string& hour) {
  return ResultLinesUtf8(RunQuery(Input(year, month, day, hour)));
}

// The facts of a query as JSON (null without a result), read back from the
// text ToJson() writes.
inline nlohmann::json FactsJson(const QueryAnswer& answer) { return nlohmann::json::parse(ToJson(answer.facts)); }
inline nlohmann::json Facts(const QueryInput& input, const QueryOptions& options = {}) {
  return FactsJson(Ask(input, options, true));
}

// A birthplace by its longitude as written, with the name it was picked by
// (none: typed as a longitude). The longitude must be one ReadLongitude takes.
inline Birthplace PlaceAt(std::u16string_view longitude, const char16_t* name = nullptr) {
  Birthplace place{ReadLongitude(longitude).value_or(Longitude{}), std::nullopt};
  if (name) place.name = name;
  return place;
}

// A request to the calendar's ask() as a query with these options makes it,
// with member `key` put in `value`'s stead (or added): for what the typed
// options cannot say, such as a clock without a name in C++.
inline Value RequestWith(const QueryInput& input, const QueryOptions& options, std::string_view key, Value value) {
  const Value asked = RequestValue(input, options, false);
  Value request;
  bool replaced = false;
  for (const auto& [name, member] : asked.Fields()) {
    if (name == key) {
      request.Add(name, value);
      replaced = true;
    } else {
      request.Add(name, member);
    }
  }
  if (!replaced) request.Add(std::string(key), std::move(value));
  return request;
}

// Why the calendar's ask() rejects `request`, loaded as for a query with
// these options; empty when it does not.
inline std::string ScriptRejection(const QueryOptions& options, const Value& request) {
  return CallScript(ProgramsOfQuery(options, false), "ask.ask", request).answer["rejected"].Text();
}

// The text of `expression` (UTF-8), evaluated where the modules `modules`
// are loaded with all they need; need("name") gives a module's exports.
inline std::string Evaluate(std::initializer_list<std::string_view> modules, const std::string& expression) {
  return Utf16ToUtf8(RunScript(ProgramsFor(modules), "", expression).text);
}

}  // namespace velmora::testing
