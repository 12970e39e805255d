#pragma once
// Answers a stream of lines on several threads and writes the answers in the
// input's order, with memory bounded by a few blocks of lines.

#include <functional>
#include <iosfwd>
#include <string>

#include "cli/line_reader.h"

namespace velmora::cli {

// Reads `lines` to their end, answers each line with `answer` on up to `jobs`
// threads, and writes each answer followed by LF to `out` in input order.
// Returns false when reading stopped early (`lines.problem()` says why) or
// writing failed (a closed pipe, a full disk); the lines read by then are
// answered first, as far as they can be written.
bool AnswerLinesInOrder(LineReader& lines, std::ostream& out, unsigned jobs,
                        const std::function<std::string(const InputLine&)>& answer);

}  // namespace velmora::cli
