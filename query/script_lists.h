#pragma once
// Lists the calendar script holds, for the front ends to offer: the lunar
// months' names and the clocks a birth time may be given in.

#include <string>
#include <vector>

namespace velmora {

struct LunarMonthName {
  std::u16string written;  // as results write it: 正 … 十一, 十二
  std::u16string called;   // as people also call it: 正 … 冬, 腊
};

// The twelve months, 正月 first.
const std::vector<LunarMonthName>& LunarMonthNames();

struct ClockChoice {
  std::u16string name;    // as options name it: beijing, utc8, …
  std::u16string choice;  // how a list offers it, in Chinese
};

// The clocks, the default (beijing) first.
const std::vector<ClockChoice>& ClockChoices();

// Each list is read from the script once, on first use; safe to call from
// several threads.

}  // namespace velmora
