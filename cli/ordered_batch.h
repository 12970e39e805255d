#pragma once
// Answers a stream of lines on several threads and writes the answers in the
// input's order, with memory bounded by a few blocks of lines.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace velmora::cli {

// Reads `in` line by line (a CR before the LF is dropped), answers each line
// with `answer` on up to `jobs` threads, and writes each answer followed by LF
// to `out` in input order. Returns false when reading or writing failed (a
// closed pipe, a full disk); the lines read by then are answered first only
// as far as they can be written.
bool AnswerLinesInOrder(std::istream& in, std::ostream& out, unsigned jobs,
                        const std::function<std::string(std::string_view)>& answer);

}  // namespace velmora::cli
