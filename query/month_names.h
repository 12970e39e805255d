#pragma once
// The lunar months' names, as the calendar script holds them.

#include <string>
#include <vector>

namespace velmora {

struct LunarMonthName {
  std::u16string written;  // as results write it: 正 … 十一, 十二
  std::u16string called;   // as people also call it: 正 … 冬, 腊
};

// The twelve months, 正月 first. Read from the script once, on first use;
// safe to call from several threads.
const std::vector<LunarMonthName>& LunarMonthNames();

}  // namespace velmora
