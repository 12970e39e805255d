/*
 * Reads the calendar's tables and names by running the query script and parsing what it prints.
 * Each public function asks Evaluate for one script global or module export and reshapes the JSON
 * arrays into the header's structs. Evaluate wraps the expression in JSON.stringify, runs it,
 * converts the UTF-16 text to UTF-8 and parses it.
 */
#include "tools/script_data/script_data.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"

namespace velmora::script_data {
namespace {

using nlohmann::json;

// `name`, a global of the query script, or an export of a module of the
// calendar ("module.name"), as JSON.
json Evaluate(const std::string& name, std::string_view module = {}) {
  // Without a module, only the query template's bytecode runs; with one, ProgramsFor supplies that
  // module's programs.
  const std::vector<std::string_view> programs =
      module.empty() ? std::vector<std::string_view>{QueryTemplateBytecode()} : ProgramsFor({module});
  // For example, name "names" in module "terms" becomes need("terms").names.
  const std::string expression = module.empty() ? name : "need(\"" + std::string(module) + "\")." + name;
  const ScriptResult result = RunScript(programs, "", "JSON.stringify(" + expression + ")");
  // Empty text counts as failure, and the exception carries the script's own error.
  if (result.text.empty()) throw std::runtime_error("the script has no " + name + ": " + result.error);
  return json::parse(Utf16ToUtf8(result.text));
}

}  // namespace

std::vector<std::vector<int>> MonthTables() { return Evaluate("ms").get<std::vector<std::vector<int>>>(); }

std::vector<MonthCode> MonthCodes() {
  std::vector<MonthCode> codes;
  for (const json& code : Evaluate("mc")) codes.push_back({code[0].get<int>(), code[1].get<int>()});
  return codes;
}

Date Epoch() {
  // The time value e0 is read back in UTC, so the local zone cannot move the day; getUTCMonth
  // counts from 0, hence the +1.
  const json date =
      Evaluate("(function(g){return [g.getUTCFullYear(),g.getUTCMonth()+1,g.getUTCDate()];})(new Date(e0))");
  return {date[0].get<int>(), date[1].get<int>(), date[2].get<int>()};
}

std::vector<std::string> MonthNames() {
  std::vector<std::string> names;
  // Each entry of yn is an array whose first element is the name.
  for (const json& name : Evaluate("yn")) names.push_back(name[0].get<std::string>());
  return names;
}

std::vector<std::string> TermNames() { return Evaluate("names", "terms").get<std::vector<std::string>>(); }

std::vector<ClockEra> ChinaClockEras() {
  std::vector<ClockEra> eras;
  // JSON writes the first era's start, minus infinity, as null.
  for (const json& era : Evaluate("china", "clocks")) {
    const double meridian = era[1].get<double>();
    // JSON's minutes become seconds. The offset is 240 seconds per degree (86400 s / 360°), so
    // 120°E gives 28800 s, eight hours.
    eras.push_back({!era[0].is_null(), era[0].is_null() ? 0.0 : era[0].get<double>() * 60, meridian,
                    int(std::lround(meridian * 240))});
  }
  return eras;
}

}  // namespace velmora::script_data
