#pragma once
// The values the window's drop-down lists offer for month, day and hour, and
// for the day of a lunar date: decimal texts without leading zeros. The
// window fills its lists from these; the command line accepts these, and the
// same numbers with leading zeros, which it takes off first.

#include <string_view>

namespace velmora {

struct InputList {
  int first;
  int last;
};

inline constexpr InputList kMonthList{1, 12};
inline constexpr InputList kDayList{1, 31};
inline constexpr InputList kHourList{0, 23};
inline constexpr InputList kLunarDayList{1, 30};

// True when `text` is one of the list's items, exactly as the list shows it.
constexpr bool IsListItem(std::string_view text, InputList list) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= list.first && value <= list.last;
}

}  // namespace velmora
