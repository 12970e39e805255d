#pragma once
// The almanac (黄历) on the command line: a day or a month from its fields
// as given (UTF-8: year, month and, for a day, the day), to what is printed.

#include <string>
#include <string_view>
#include <vector>

#include "cli/answer.h"

namespace velmora::cli {

// The almanac of `fields` (two: a month, three: a day), each a whole number
// (leading zeros allowed). kResult: the lines, or with JSON each day's facts
// as a JSON object's text; kRejected: why the fields or the date were
// refused.
Answer Almanac(const std::vector<std::string_view>& fields, const AskOptions& options);

// One JSON object on one line: "input" (the fields as given), then a day's
// facts' members, or a month's "days", or "error" with the reason.
std::string AlmanacJsonLine(const std::vector<std::string_view>& fields, const Answer& answer);

// The fields of a batch line: split at tabs and spaces.
std::vector<std::string_view> AlmanacFields(std::string_view line);

}  // namespace velmora::cli
