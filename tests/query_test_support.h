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

// The result text's lines (split at CR LF), in UTF-8; empty for no result.
inline std::vector<std::string> ResultLines(const ScriptResult& result) {
  std::vector<std::string> lines;
  if (result.text.empty()) return lines;
  const std::string text = Utf16ToUtf8(result.text);
  for (std::size_t pos = 0;;) {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return lines;
    pos = end + 2;
  }
}

inline std::vector<std::string> QueryLines(const std::string& year, const std::string& month,
                                           const std::string& day, const std::string& hour) {
  return ResultLines(RunQuery(Input(year, month, day, hour)));
}

}  // namespace velmora::testing
