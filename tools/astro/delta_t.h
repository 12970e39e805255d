#pragma once
// How far an instant computed from the ephemeris may be off in Universal
// Time: the uncertainty of ΔT (TT − UT), which the ephemeris cannot know.
// The same rule is the script's (script/sky_uncertainty.js) and is
// documented in docs/calendar.md:
// - from 1955 to 2025, measured by atomic clocks: 1 second, the table's own
//   precision;
// - before 1955, reconstructed from observations of the Moon and of
//   occultations: 1 s + (1955 − year)² / 2500 s (2 s in 1900, 39 s in 1645);
// - after 2025, extrapolated: 1.5 s a year for the decade-long swings of the
//   day's length, plus 0.01 s × years² for the trend (58 s in 2057, 2.8
//   minutes in 2100, 9.5 minutes in 2200).

#include <cmath>

namespace velmora::astro {

inline double DeltaTUncertaintySeconds(double year) {
  if (year < 1955) return 1.0 + (1955 - year) * (1955 - year) / 2500.0;
  if (year <= 2025) return 1.0;
  const double ahead = year - 2025;
  return 1.0 + 1.5 * ahead + 0.01 * ahead * ahead;
}

}  // namespace velmora::astro
