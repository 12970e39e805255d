#pragma once
// China's clock changes of the past, from the system's time-zone database
// (Asia/Shanghai, Debian's tzdata) as the C library reads it.

#include <vector>

namespace velmora {

// The daylight saving periods of Asia/Shanghai from 1900 to 2051, as the
// query script reads them: start, end, start, end…, each the UTC instant in
// whole minutes since 1970-01-01 at which the clock went one hour ahead and
// back; none when the database is not installed. Computed once, on first
// use; safe to call from several threads.
const std::vector<double>& DaylightSavingPeriods();

// The periods of DaylightSavingPeriods() that touch Gregorian years
// `year` - 1 to `year` + 1, in the same form: all a query for a date in
// `year` or the year after (a lunar year's dates) can need.
std::vector<double> DaylightSavingPeriodsNear(int year);

}  // namespace velmora
