/*
 * Turns almanac fields from the command line into an Answer. Almanac() parses two or three numeric
 * fields and range-checks the month and day itself. It leaves the year's range to the calendar and
 * asks velmora::Almanac for either lines or each day's JSON text. AlmanacJsonLine() wraps those
 * texts after the fields, given as "input", and AlmanacFields() splits a batch line into the
 * fields Almanac() takes.
 */
#include "cli/almanac_answer.h"

#include <nlohmann/json.hpp>

#include "velmora/almanac.h"

namespace velmora::cli {
namespace {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 in the fields is replaced rather than making the dump throw.
std::string Dump(const Json& object) { return object.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A whole decimal number of at most four digits after leading zeros, or -1.
int NumberOf(std::string_view text) {
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  // Zeros are stripped first, so "0002024" counts as four digits and gives 2024, while "000"
  // becomes "0" and gives 0, which the month and day bounds then refuse.
  if (text.empty() || text.size() > 4) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

Answer Almanac(const std::vector<std::string_view>& fields, const AskOptions& options) {
  if (fields.size() != 2 && fields.size() != 3) {
    return {Outcome::kRejected,
            {},
            {},
            "--almanac 应给出年、月（一个月）或年、月、日（一天），而这里有 " + std::to_string(fields.size()) + " 项。",
            {}};
  }
  static constexpr const char* kNames[] = {"年", "月", "日"};
  // A year that is a number outside the range gets the calendar's message,
  // which names the range's first and last days.
  static constexpr int kLeast[] = {1645, 1, 1}, kMost[] = {2200, 12, 31};
  int numbers[3] = {0, 0, 0};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    numbers[i] = NumberOf(fields[i]);
    // A numeric year skips the bounds here; only a non-number (-1) falls through and is refused
    // with the 1645 to 2200 message.
    if (i == 0 && numbers[i] >= 0) continue;
    // The day is bounded only by 31, so a day its month lacks, such as month 2 day 31, reaches the
    // calendar and its refusal comes back as kRejected.
    if (numbers[i] < kLeast[i] || numbers[i] > kMost[i]) {
      return {Outcome::kRejected,
              {},
              {},
              std::string(kNames[i]) + "应为 " + std::to_string(kLeast[i]) + " 到 " + std::to_string(kMost[i]) +
                  " 之间的整数，而不是“" + std::string(fields[i]) + "”。",
              {}};
    }
  }
  AlmanacRequest request{numbers[0], numbers[1], std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  if (fields.size() == 3) request.day = numbers[2];
  // JSON is written from the script's own JSON texts of the days, kept as
  // the answer's lines.
  AlmanacAnswer answer = velmora::Almanac(request, {.lines = !options.json, .facts = false, .json = options.json});
  if (answer.HasResult())
    return {Outcome::kResult, options.json ? std::move(answer.json) : std::move(answer.lines), {}, {}, {}};
  // A message without a result means the calendar refused the date; otherwise the script failed
  // and its error is passed on.
  if (!answer.message.empty()) return {Outcome::kRejected, {}, {}, std::move(answer.message), {}};
  return {Outcome::kNoResult, {}, {}, std::string(kNoResultMessage), std::move(answer.error)};
}

std::string AlmanacJsonLine(const std::vector<std::string_view>& fields, const Answer& answer) {
  static constexpr const char* kKeys[] = {"year", "month", "day"};
  Json input = Json::object();
  for (std::size_t i = 0; i < fields.size() && i < 3; ++i) input[kKeys[i]] = fields[i];
  std::string line = "{\"input\":" + Dump(input);
  // Any outcome but a result, or a result with no texts, is written as an error carrying the
  // reason.
  if (answer.outcome != Outcome::kResult || answer.lines.empty()) {
    return line + ",\"error\":" + Dump(Json(answer.reason)) + '}';
  }
  // A day: its object's members after the input; a month: its days.
  if (fields.size() == 3) return line + ',' + answer.lines[0].substr(1);
  line += ",\"days\":[";
  for (std::size_t i = 0; i < answer.lines.size(); ++i) line += (i ? "," : "") + answer.lines[i];
  return line + "]}";
}

std::vector<std::string_view> AlmanacFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t pos = 0; pos < line.size();) {
    // Runs of spaces, tabs and CRs act as one separator and give no empty fields, so "2024\t 2 \r"
    // yields two fields.
    const std::size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = line.find_first_of(" \t\r", start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    pos = end == std::string_view::npos ? line.size() : end;
  }
  return fields;
}

}  // namespace velmora::cli
