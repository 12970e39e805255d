#pragma once
// One query of the command line, from its four fields as given (UTF-8) to
// what is printed: the result lines, the JSON object, or the reason.

#include <array>
#include <string>
#include <string_view>

namespace velmora::cli {

using Fields = std::array<std::string_view, 4>;  // year, month, day, hour

enum class Outcome { kResult, kRejected, kNoResult };

struct Answer {
  Outcome outcome;
  // kResult: the nine result lines joined by LF, or the JSON facts text.
  std::string text;
  // kRejected, kNoResult: why, in Chinese.
  std::string reason;
};

// Runs the query, after checking that month, day and hour are items of the
// window's lists. `json` asks for the facts instead of the nine lines.
Answer Ask(const Fields& fields, bool json);

// The reason when a batch line does not hold four tab-separated fields.
std::string FieldCountReason(std::size_t count);

// One JSON object on one line: "input" (the fields as given), then either the
// facts or "error" with the reason. Invalid UTF-8 in the input is replaced.
std::string JsonLine(const Fields& fields, const Answer& answer);
// The same for a batch line that could not be split into four fields.
std::string JsonLine(std::string_view line, const std::string& reason);

}  // namespace velmora::cli
