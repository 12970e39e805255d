/*
 * Runs a small script function, after the query template's program, that splits each element of
 * `yn` into its first and second entry; the pairs become the month names, read once into a
 * function-local static.
 */
#include "query/month_names.h"

#include "query/script_host.h"
#include "query/template_program.h"

namespace velmora {
namespace {

std::vector<LunarMonthName> ReadNames() {
  const std::string_view preludes[] = {QueryTemplateBytecode()};
  const ScriptRecord record = CallScript(
      preludes,
      "function monthNames(){var w=[],c=[];for(var i=0;i<yn.length;i++){w.push(yn[i][0]);c.push(yn[i][1]);}"
      "return {written:w,called:c};}",
      "monthNames", {});
  const auto* written = record.Find("written");
  const auto* called = record.Find("called");
  std::vector<LunarMonthName> names;
  // Stops at the shorter list; a missing list leaves the result empty.
  for (std::size_t i = 0; written && called && i < written->size() && i < called->size(); ++i) {
    names.push_back({(*written)[i], (*called)[i]});
  }
  return names;
}

}  // namespace

const std::vector<LunarMonthName>& LunarMonthNames() {
  static const std::vector<LunarMonthName> names = ReadNames();
  return names;
}

}  // namespace velmora
