#include "query/script_lists.h"

#include "query/script_host.h"
#include "query/template_program.h"

namespace velmora {
namespace {

// Calls `function`, defined by `code` after the query script and the clocks,
// and pairs up the two lists it answers.
std::vector<std::pair<std::u16string, std::u16string>> ReadPairs(const char* code, const char* function) {
  const std::string_view preludes[] = {QueryTemplateBytecode(), ClocksBytecode()};
  const ScriptRecord record = CallScript(preludes, code, function, {});
  const auto* first = record.Find("a");
  const auto* second = record.Find("b");
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (std::size_t i = 0; first && second && i < first->size() && i < second->size(); ++i) {
    pairs.emplace_back((*first)[i], (*second)[i]);
  }
  return pairs;
}

}  // namespace

const std::vector<LunarMonthName>& LunarMonthNames() {
  static const std::vector<LunarMonthName> names = [] {
    std::vector<LunarMonthName> list;
    for (auto& [written, called] : ReadPairs(
             "function monthNames(){var a=[],b=[];for(var i=0;i<yn.length;i++){a.push(yn[i][0]);b.push(yn[i][1]);}"
             "return {a:a,b:b};}",
             "monthNames")) {
      list.push_back({std::move(written), std::move(called)});
    }
    return list;
  }();
  return names;
}

const std::vector<ClockChoice>& ClockChoices() {
  static const std::vector<ClockChoice> clocks = [] {
    std::vector<ClockChoice> list;
    for (auto& [name, choice] :
         ReadPairs("function clockChoices(){var a=[],b=[];for(var c in cks){a.push(c);b.push(cks[c].choice);}"
                   "return {a:a,b:b};}",
                   "clockChoices")) {
      list.push_back({std::move(name), std::move(choice)});
    }
    return list;
  }();
  return clocks;
}

}  // namespace velmora
