#pragma once
// The query script template in the engine's compiled form, made at build time
// by compile_template from the embedded text with the engine the program links.

#include <string_view>

namespace velmora {

// The name under which the template is compiled (shown in engine errors).
inline constexpr const char* kTemplateFileName = "query";

// The engine's bytecode dump of QueryTemplate(), compiled as a program.
std::string_view QueryTemplateBytecode();

// The engine's bytecode dumps of the option queries' stages, each loaded only
// by the queries that use it: script/stages.js (ask(), for any option query)
// with script/clocks.js, script/lunar_input.js, script/solar_term_pillars.js
// with its table script/solar_terms.js, script/chart.js and
// script/uncertainty.js.
std::string_view StagesBytecode();
std::string_view ClocksBytecode();
std::string_view LunarInputBytecode();
std::string_view SolarTermPillarsBytecode();
std::string_view SolarTermsBytecode();

// script/chart.js: the chart (命盘) from pillars by the solar terms, chartOf()
// and chartLines(); it needs the query script and both solar-term scripts.
std::string_view ChartBytecode();
std::string_view UncertaintyBytecode();

}  // namespace velmora
