#pragma once
// The script's tables for the wide range, 1645-01-28 to 2200-12-31: the solar
// terms of the years outside the base table, and every lunar month (the
// Qing calendar's as issued before 1912, the sky's from 1912) with the days
// whose lunar date the uncertainty of ΔT leaves open.

#include <string>
#include <vector>

#include "tools/astro/ephemeris.h"
#include "tools/astro/sky_calendar.h"

namespace velmora::astro {

// script/solar_terms_wide.js: the terms of 1644-1898 and 2053-2201 to the second.
std::string WideTermTable(const Ephemeris& sky);

// script/lunar_months.js from the Qing months in `qing_tsv` (data/qing-months.tsv)
// and the sky; throws on a Qing month that does not join the sky's in 1912
// or a table line that cannot be read.
std::string LunarMonthTable(const Ephemeris& sky, const std::string& qing_tsv);

// script/moon_phases_wide.js: the Moon's phases of 1645-1898 and 2053-2200
// to the second.
std::string WideMoonTable(const Ephemeris& sky);

// Every Moon phase of Gregorian `from` … `to`, one line each: its China
// civil time to the second and its name.
std::string MoonPhases(const Ephemeris& sky, int from, int to);

// Every Moon phase and solar term of Gregorian `from` … `to` whose civil day
// the uncertainty of ΔT leaves open (within it of a China civil midnight),
// one line each: its China civil time to the second, its name, the seconds
// of uncertainty.
std::string OpenEvents(const Ephemeris& sky, int from, int to);

// The months of that table, lunar 1645-2200, with their lengths.
std::vector<LunarMonth> WideMonths(const Ephemeris& sky, const std::string& qing_tsv);

}  // namespace velmora::astro
