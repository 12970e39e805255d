#pragma once
// Lists the calendar script holds, for the front ends to offer: the lunar
// months' and days' names, the clocks a birth time may be given in, the
// stems and branches with their elements, and the 神煞 sets.

#include <string>
#include <vector>

#include "velmora/request.h"
#include "velmora/value.h"

namespace velmora {

struct LunarMonthName {
  std::u16string written;  // as results write it: 正 … 十一, 十二
  std::u16string called;   // as people also call it: 正 … 冬, 腊
};

// The twelve months, 正月 first.
const std::vector<LunarMonthName>& LunarMonthNames();
// The thirty days of a lunar month as results name them: 初一 … 三十.
const std::vector<std::u16string>& LunarDayNames();

struct ClockChoice {
  Clock clock;
  std::u16string name;    // as options name it: beijing, utc8, …
  std::u16string choice;  // how a list offers it, in Chinese
};

// The clocks, in the calendar's order (beijing first).
const std::vector<ClockChoice>& ClockChoices();

// The five elements and which stems and branches are of each.
struct Elements {
  std::vector<std::u16string> names;  // 木 火 土 金 水
  std::u16string stems;               // 甲 … 癸
  std::vector<int> stem_elements;     // index into names, per stem
  std::u16string branches;            // 子 … 亥
  std::vector<int> branch_elements;
};
const Elements& StemAndBranchElements();

// The names of the 神煞 sets a query may name (script/shensha_sets.js), in
// their order: the default set (kDefaultShenshaSet) first.
const std::vector<std::string>& ShenshaSetNames();

// The sets of 神煞 rules and their variants (script/shensha.js listing()):
// {sets: [{name, rows: [{name, key, source}]}], variants: [{name, about,
// rows}]}; and the names of the sets of relations (常用 first).
const Value& ShenshaSets();
const std::vector<std::string>& RelationSetNames();

// Each list is read from the script once, on first use; safe to call from
// several threads.

}  // namespace velmora
