#pragma once
// The query script template in the engine's compiled form, made at build time
// by compile_template from the embedded text with the engine the program links.

#include <string_view>

namespace velmora {

// The name under which the template is compiled (shown in engine errors).
inline constexpr const char* kTemplateFileName = "query";

// The engine's bytecode dump of QueryTemplate(), compiled as a program.
std::string_view QueryTemplateBytecode();

}  // namespace velmora
