#pragma once
// China's clock changes of the past, from the system's time-zone database
// (Asia/Shanghai, Debian's tzdata), read from its compiled zone file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The daylight saving periods of Asia/Shanghai from 1900 to 2051, as the
// query script reads them: start, end, start, end…, each the UTC instant in
// whole minutes since 1970-01-01 at which the clock went one hour ahead and
// back. None (no value) when the zone cannot be read: the database is not
// installed, TZDIR names a folder without it, or the file there is not a
// regular file of at most 64 KiB holding a consistent zone (see
// DaylightSavingPeriodsFromBytes). Read once, on first use; safe to call
// from several threads.
const std::optional<std::vector<double>>& DaylightSavingPeriods();

// The periods of DaylightSavingPeriods() that touch Gregorian years
// `year` - 1 to `year` + 1, in the same form: all a query for a date in
// `year` or the year after (a lunar year's dates) can need.
std::optional<std::vector<double>> DaylightSavingPeriodsNear(int year);

// All the periods in the bytes of a compiled zone file, in the form of
// DaylightSavingPeriods(); none unless the bytes are a whole, consistent
// zone file whose daylight saving is one hour ahead of UTC+8 and over by
// its end.
std::optional<std::vector<double>> DaylightSavingPeriodsFromBytes(std::string_view bytes);

// The same for the file at `path`, read as DaylightSavingPeriods() reads
// the zone: none for anything but a regular file of at most 64 KiB.
std::optional<std::vector<double>> DaylightSavingPeriodsFromFile(const std::string& path);

}  // namespace velmora
