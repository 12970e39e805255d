/*
 * Wraps Swiss Ephemeris to find when the Sun reaches a longitude and when the Moon reaches a
 * phase. The constructor chooses the ephemeris files if both are present and the built-in
 * analytical theory if not. It records that choice in flags_, which every computation passes to
 * the library. SunReaches is a single library search. MoonPhaseNear runs Newton's method on the
 * Moon's elongation, using positions and speeds from Apparent. The destructor closes the library.
 */
#include "tools/astro/ephemeris.h"

#include <swephexp.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace velmora::astro {
namespace {

constexpr const char* kEphemerisDirectory = "/usr/share/libswe/ephe";

// Degrees into (-180, 180].
double Wrap180(double degrees) {
  // std::fmod keeps the sign, giving a value in (-360, 360). The two steps below fold it into
  // (-180, 180], so -350 becomes 10.
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180.0) degrees -= 360.0;
  if (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

struct Position {
  double longitude;
  double speed;  // degrees per day
};

Position Apparent(int body, double jd_ut, int flags) {
  double xx[6];
  char error[AS_MAXCH] = "";
  // SEFLG_SPEED makes xx[3] the daily speed in longitude. A negative return means failure, and its
  // message is in `error`.
  if (swe_calc_ut(jd_ut, body, flags | SEFLG_SPEED, xx, error) < 0) throw std::runtime_error(error);
  return {xx[0], xx[3]};
}

}  // namespace

Ephemeris::Ephemeris() {
  const bool files = std::filesystem::exists(std::filesystem::path(kEphemerisDirectory) / "sepl_18.se1") &&
                     std::filesystem::exists(std::filesystem::path(kEphemerisDirectory) / "semo_18.se1");
  if (files) {
    swe_set_ephe_path(kEphemerisDirectory);
    flags_ = SEFLG_SWIEPH;
    source_ = std::string("Swiss Ephemeris files (") + kEphemerisDirectory + ")";
  } else {
    swe_set_ephe_path(nullptr);
    flags_ = SEFLG_MOSEPH;
    source_ = "Swiss Ephemeris built-in analytical ephemeris (Moshier); install swe-basic-data for full precision";
  }
}

Ephemeris::~Ephemeris() { swe_close(); }

double Ephemeris::SunReaches(double longitude, double jd_ut) const {
  char error[AS_MAXCH] = "";
  const double when = swe_solcross_ut(longitude, jd_ut, flags_, error);
  // A crossing earlier than the start time is treated as a failure.
  if (when < jd_ut) throw std::runtime_error(error);
  return when;
}

double Ephemeris::MoonPhaseNear(double elongation, double jd_ut) const {
  // Newton's method on the Moon's elongation, which grows about 12.2° a day.
  double t = jd_ut;
  for (int step = 0; step < 20; ++step) {
    const Position sun = Apparent(SE_SUN, t, flags_);
    const Position moon = Apparent(SE_MOON, t, flags_);
    // The wrap aims each step at the nearest phase. An elongation 10° short (350° raw) gives -10 /
    // 12.2, so t moves about 0.82 days later.
    const double correction = Wrap180(moon.longitude - sun.longitude - elongation) / (moon.speed - sun.speed);
    t -= correction;
    if (std::fabs(correction) < 1e-7) return t;  // about 9 ms
  }
  throw std::runtime_error("moon phase search did not converge");
}

}  // namespace velmora::astro
