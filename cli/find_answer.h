#pragma once
// One reverse lookup (八字反查) of the command line, from the pillars as
// given (UTF-8) to what is printed: the lines, the JSON object, or the reason.

#include <string>
#include <string_view>

#include "cli/answer.h"

namespace velmora::cli {

// Looks up the pillars with the options' 子 convention, clock and
// birthplace. kResult: the lines, and with JSON the facts, whether or not
// an interval was found; kRejected: why the pillars can never be a birth's
// (with the facts, which say so under "refused") or why the options were
// refused; kNoResult: the engine failed.
Answer Find(std::string_view pillars, const AskOptions& options);

// One JSON object on one line: "input" ({"pillars": the text as given}),
// then the facts' members, or "error" with the reason.
std::string FindJsonLine(std::string_view pillars, const Answer& answer);

}  // namespace velmora::cli
