#pragma once
// One query of the command line, from its four fields as given (UTF-8) to
// what is printed: the result lines, the JSON object, or the reason.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/query.h"

namespace velmora::cli {

using Fields = std::array<std::string_view, 4>;  // year, month, day, hour

enum class Outcome { kResult, kRejected, kNoResult };

struct Answer {
  Outcome outcome;
  // kResult: the result's lines (and the chart's).
  std::vector<std::string> lines;
  // The facts, where an answer reads them as a value (the reverse lookup's).
  Value facts;
  // kRejected, kNoResult: why, in Chinese.
  std::string reason;
  // kNoResult from a failing script: the engine's error and stack.
  std::string error;
  // kResult with JSON, from Ask(): the facts as one JSON object, written as
  // they were read, in place of `facts`.
  std::string facts_json = {};
};

// How every query of this run is asked and answered.
struct AskOptions {
  bool json = false;  // the facts as JSON instead of the lines
  // The query's options as the command line gives them, for every query; a
  // field may add its own: a lunar MONTH written 闰N is a leap month, and an
  // HOUR written H:MM gives the minute.
  QueryOptions query;
  // VELMORA_DEBUG=1: an engine error goes to standard error too.
  bool debug = false;
};

// Runs the query, after checking that month, day and hour are items of the
// window's lists, leading zeros allowed (a lunar month may be written 闰N, a
// lunar day is 1-30, an hour may carry its minute as H:MM). The query gets
// them without leading zeros.
Answer Ask(const Fields& fields, const AskOptions& options);

// The query's inputs and options from the fields, as Ask() reads them, or
// the reason naming the first field that is not one of its list's items.
std::string ReadFields(const Fields& fields, const AskOptions& ask, QueryInput& input, QueryOptions& options);

// The reason when a batch line does not hold four tab-separated fields.
std::string FieldCountReason(std::size_t count);

// One JSON object on one line: "input" (the fields as given), then either the
// facts or "error" with the reason. Invalid UTF-8 in the input is replaced.
std::string JsonLine(const Fields& fields, const Answer& answer);
// The same for a batch line that could not be split into four fields.
std::string JsonLine(std::string_view line, const std::string& reason);

}  // namespace velmora::cli
