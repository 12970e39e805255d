#pragma once
// Text from the input as the text outputs may show it: a terminal or a
// script reading them sees neither raw control characters nor broken UTF-8.

#include <string>
#include <string_view>

namespace velmora::cli {

// `utf8` with bytes that are not well-formed UTF-8 replaced by U+FFFD and
// control characters (U+0000–U+001F, U+007F–U+009F) written as JSON escapes:
// \b \t \n \f \r, the others as \u001b. Other text is returned unchanged.
std::string ShownText(std::string_view utf8);

}  // namespace velmora::cli
