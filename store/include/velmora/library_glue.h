#pragma once
// Between the chart library and the query: a saved birth (BirthEntry) and the
// query that answers it (QueryInput, QueryOptions), both ways, and the
// library's index computed by the query's own call, velmora::Ask(). The
// window and velmora-query open the library with LibraryStoreOptions(), so
// that a chart's pillars are the ones its query shows. No Qt.

#include <optional>
#include <string>
#include <string_view>

#include "velmora/chart_store.h"
#include "velmora/request.h"

namespace velmora {

// A query as a saved birth keeps it.
struct SavedQuery {
  QueryInput input;
  QueryOptions options;
  bool operator==(const SavedQuery&) const = default;
};

// The birth a query asks, as the library keeps it: the year, month, day and
// hour must be whole numbers (the calendar checks their range); a birthplace
// keeps its name (when it has one) and its longitude. The sex is the chart's,
// not the birth's. kInvalid with the reason otherwise.
Result<BirthEntry> BirthEntryOf(const QueryInput& input, const QueryOptions& options);

// The query that answers a saved birth, with the person's sex for the
// chart's luck (given to the query only when the birth shows the chart). A
// birthplace named by a built-in place takes that place's longitude as the
// query does; a name this version does not know keeps the saved longitude.
// kInvalid when the clock is not one the query knows, or a place is neither
// known nor given a longitude.
Result<SavedQuery> QueryOf(const BirthEntry& birth, std::optional<Sex> sex = std::nullopt);

// The library's index of a birth by one query that reads only the pillars
// and the date: its own query, on the clock that query reads (so that the
// pillars are those the saved query shows), by its convention. Without a
// result, the calendar's reason (or the field QueryOf() refused).
ChartIndex QueryIndex(const BirthEntry& birth);
// Its four pillars alone; none when the query has no result.
std::optional<FourPillars> QueryPillars(const BirthEntry& birth);
// The Gregorian date a birth falls on, as its query gives it.
std::optional<Date> QuerySolarDate(const BirthEntry& birth);

// The options the window and velmora-query open the library with: this
// program's version and QueryIndex().
StoreOptions LibraryStoreOptions();

// The birth date and time as entered, in numbers: "1985-02-23 15:30",
// "1985-02-23 15时" without a minute, "农历 2020-闰04-01 12时" for a lunar
// date (in its leap month).
std::string BirthText(const BirthEntry& birth);
// Whether `text` (UTF-8) is a pillar: a stem and a branch of the sixty-day
// cycle, "乙丑", as the calendar's lists have them.
bool IsPillar(std::string_view text);

// "乙丑 戊寅 癸巳 庚申", or "" without pillars.
std::string PillarsText(const std::optional<FourPillars>& pillars);

}  // namespace velmora
