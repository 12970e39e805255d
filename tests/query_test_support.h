#pragma once
// Helpers shared by the core tests: running a query from UTF-8 texts and
// reading the result line by line.

#include <string>
#include <vector>

#include "query/query_action.h"
#include "query/text_codec.h"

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
  std::vector<std::string> lines;
  for (const std::u16string& line : Ask(input, options).lines) lines.push_back(Utf16ToUtf8(line));
  return lines;
}

inline std::vector<std::string> QueryLines(const std::string& year, const std::string& month, const std::string& day,
                                           const std::string& hour) {
  return ResultLinesUtf8(RunQuery(Input(year, month, day, hour)));
}

}  // namespace velmora::testing
