#pragma once
// The almanac (黄历) of a Gregorian day or month (1645-01-28 to 2200-12-31;
// a month the range begins in from its first day): each day's
// duty (建除), gods of the day and hours, mansion, nine stars, taboos,
// clash, 胎神, directions, 候, Moon, seasons, festivals and the 宜忌 of a
// named set (docs/json.md, "Almanac"). Thread-safe, as Ask().
//
//   const velmora::AlmanacAnswer answer = velmora::Almanac({2026, 12, 15}, {.lines = false, .facts = true});
//   if (answer.HasResult()) std::puts(answer.days[0]["almanac"]["duty"].Text().c_str());

#include <optional>
#include <string>
#include <vector>

#include "velmora/value.h"

namespace velmora {

struct AlmanacRequest {
  int year = 0;
  int month = 0;
  std::optional<int> day;  // none: every day of the month
  // The named choices (UTF-8), checked by the calendar; none: the standard
  // one. set: the 宜忌 and gods (kDefaultAlmanacSet); fortune: 福神
  // ("tongshu", "wuhe"); wealth: 财神 ("rhyme").
  std::optional<std::string> set;
  std::optional<std::string> fortune;
  std::optional<std::string> wealth;

  bool operator==(const AlmanacRequest&) const = default;
};

inline constexpr std::string_view kDefaultAlmanacSet = "协纪辨方";

struct AlmanacAnswer {
  // The lines (UTF-8), when asked for: a day's items and its twelve hours,
  // or one line per day of a month. None without a result.
  std::vector<std::string> lines;
  // When asked for: each day's facts, in date order: {gregorian, lunar,
  // pillars, almanac, basis}; null without a result.
  Value days;
  // When asked for: each day's facts as one JSON object's text (UTF-8), the
  // same members in the same order as `days`.
  std::vector<std::string> json;
  // Why the calendar refused the request, in Chinese; empty if it did not.
  std::string message;
  // When the script or its engine failed: the engine's error and stack.
  std::string error;

  bool HasResult() const { return !lines.empty() || !json.empty() || (days.IsList() && days.size() > 0); }
};

// What an almanac answer holds.
struct AlmanacParts {
  bool lines = true;
  bool facts = false;
  bool json = false;
};

// The almanac of the day or month asked: its lines, its facts, their JSON
// texts, as `parts` asks.
AlmanacAnswer Almanac(const AlmanacRequest& request, AlmanacParts parts = {});

}  // namespace velmora
