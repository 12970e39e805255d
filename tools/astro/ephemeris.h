#pragma once
// The sky as Swiss Ephemeris computes it: the instants of new moons and of the
// Sun reaching a given apparent geocentric longitude, in Universal Time
// (Julian days). Uses the ephemeris files of swe-basic-data where present,
// else the library's built-in analytical ephemeris.

#include <string>

namespace velmora::astro {

class Ephemeris {
 public:
  Ephemeris();
  ~Ephemeris();
  Ephemeris(const Ephemeris&) = delete;
  Ephemeris& operator=(const Ephemeris&) = delete;

  // Which ephemeris answers: "Swiss Ephemeris files (…)" or the fallback.
  const std::string& Source() const { return source_; }

  // The first instant at or after `jd_ut` when the Sun's apparent geocentric
  // longitude is `longitude` degrees.
  double SunReaches(double longitude, double jd_ut) const;

  // The new moon (Sun and Moon at the same apparent geocentric longitude)
  // nearest to `jd_ut`.
  double NewMoonNear(double jd_ut) const { return MoonPhaseNear(0, jd_ut); }

  // The instant nearest to `jd_ut` when the Moon's apparent geocentric
  // longitude is `elongation` degrees ahead of the Sun's: 0 the new moon
  // (朔), 90 the first quarter (上弦), 180 the full moon (望), 270 the last
  // quarter (下弦).
  double MoonPhaseNear(double elongation, double jd_ut) const;

 private:
  int flags_;
  std::string source_;
};

}  // namespace velmora::astro
