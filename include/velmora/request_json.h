#pragma once
// A query as the chart library keeps it: the birth as the user entered it
// and every choice of the query that answers it, and its one JSON form (the
// library's `query` column, and "birth" in its JSON Lines). The keys the
// library has kept from its start are one table in query/request_json.cpp;
// every other choice a saved chart keeps is an option row's
// (velmora/option_table.h: its `kept_as` key), written and read by the row.

#include <optional>
#include <string>
#include <string_view>

#include "velmora/request.h"

namespace velmora {

// The birth as the user entered it, with the options of the query that
// answers it. Not-given values are empty optionals.
struct BirthEntry {
  InputCalendar calendar = InputCalendar::kGregorian;
  int year = 0;
  int month = 0;              // 1-12
  int day = 0;                // 1-31 (lunar: 1-30)
  int hour = 0;               // 0-23
  std::optional<int> minute;  // 0-59
  bool leap_month = false;    // lunar only: the month is that year's leap month
  // The clock the time was read on, by the query's name for it ("beijing",
  // "utc8", "xinjiang", "local", "solar").
  std::optional<std::string> clock;
  // The birthplace by the query's name for it, and/or its longitude
  // (degrees, east positive).
  std::optional<std::string> place;
  std::optional<double> longitude;
  PillarConvention pillars = PillarConvention::kLunarMonths;
  ZiConvention zi = ZiConvention::kAt23;
  bool chart = false;                      // show the chart (命盘) with the answer
  std::optional<int> uncertainty_minutes;  // 1-180, either way
  // The readings asked with it (QueryOptions): the relations, the 神煞 by
  // a named set, the 流年 (1901-2050) and one of its 流月 (1-12).
  bool relations = false;
  std::optional<std::string> shensha;
  std::optional<int> flow_year;
  std::optional<int> flow_month;
  // The other choices a saved chart keeps: those of the option rows whose
  // `kept_as` is a key of their own (--luck-reckoning as "luck", --decades
  // as "decades", …; KeepsOwnKey()), set here as in the query. The other
  // members of `choices` are not kept. A new option that a saved chart
  // keeps is kept here by its row alone: its key, its JSON value and its way
  // back to the query follow from the row.
  QueryOptions choices;

  bool operator==(const BirthEntry&) const = default;
};

struct OptionRow;
// Whether a saved chart keeps `row`'s option in BirthEntry::choices, under
// the row's `kept_as` key.
bool KeepsOwnKey(const OptionRow& row);
// Copies the choices kept in BirthEntry::choices from `from` to `to`.
void CopyKeptChoices(const QueryOptions& from, QueryOptions& to);
// Why a choice kept in BirthEntry::choices could not be read back (a
// number out of its row's range), or none.
std::optional<std::string> KeptChoicesProblem(const QueryOptions& choices);

// The birth as one JSON object on one line: the keys in a fixed order, each
// left out when not given (false, none, the default convention is written
// only where the format always had it), so that the same birth is always
// the same text.
std::string BirthToJson(const BirthEntry& birth);

// The birth a JSON object gives. A key this build does not know, a value of
// the wrong kind or a name it does not know (a calendar, convention or
// clock) is refused: none, and `why` (when given) names the field, its key
// and the value. Ranges are not checked here.
std::optional<BirthEntry> BirthFromJson(std::string_view json, std::string* why = nullptr);

}  // namespace velmora
