/*
 * Turns one reverse lookup into the command line's Answer and prints that Answer as one JSON line.
 * Find converts the pillars to UTF-16, runs FindBirths, and picks the outcome; FindJsonLine writes
 * the input first, then the facts or the reason.
 */
#include "cli/find_answer.h"

#include <nlohmann/json.hpp>

#include "query/text_codec.h"

namespace velmora::cli {

Answer Find(std::string_view pillars, const AskOptions& options) {
  FindAnswer answer = FindBirths(Utf8ToUtf16(pillars), options.query);
  // The order matters: a refusal wins over any lines, then a result, then the options' message;
  // anything else is kNoResult, keeping the engine's error.
  if (!answer.refused.empty()) return {Outcome::kRejected, {}, std::move(answer.facts), std::move(answer.refused), {}};
  if (answer.HasResult()) return {Outcome::kResult, std::move(answer.lines), std::move(answer.facts), {}, {}};
  if (!answer.message.empty()) return {Outcome::kRejected, {}, {}, std::move(answer.message), {}};
  return {Outcome::kNoResult, {}, {}, std::string(kNoResultMessage), std::move(answer.error)};
}

std::string FindJsonLine(std::string_view pillars, const Answer& answer) {
  using Json = nlohmann::ordered_json;
  const Json input = {{"pillars", pillars}};
  // The outer object stays open until the closing brace at the end. The replace handler
  // substitutes invalid UTF-8 instead of throwing.
  std::string line = "{\"input\":" + input.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The facts' members go at the top level, beside "input", not nested.
  if (answer.facts.IsObject()) {
    for (const auto& [key, value] : answer.facts.Fields()) {
      line += ',';
      AppendJson(Value(key), line);
      line += ':';
      AppendJson(value, line);
    }
  } else {
    line += ",\"error\":" + Json(answer.reason).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return line + '}';
}

}  // namespace velmora::cli
