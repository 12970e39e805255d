#pragma once
// The query script template in the engine's compiled form, made at build time
// by compile_template from the embedded text with the engine the program links.

#include <string_view>

namespace velmora {

// The name under which the template is compiled (shown in engine errors).
inline constexpr const char* kTemplateFileName = "query";

// The engine's bytecode dump of QueryTemplate(), compiled as a program.
std::string_view QueryTemplateBytecode();

// The engine's bytecode dumps of script/stages.js, the optional stages
// around inq() (inqx(), facts()), and of script/solar_terms.js, the table
// the solar-term stage reads. Each is loaded only by queries that use it.
std::string_view StagesBytecode();
std::string_view SolarTermsBytecode();

}  // namespace velmora
