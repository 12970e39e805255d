// The script's equation of time against Swiss Ephemeris: within 30 seconds
// on every fifth day of 1901-2050.

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "query/script_host.h"
#include "query/script_modules.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

TEST(EquationOfTime, WithinThirtySecondsOfTheEphemeris) {
  swe_set_ephe_path("/usr/share/libswe/ephe");
  const double first = swe_julday(1901, 1, 1, 4.0, SE_GREG_CAL);  // noon at 120° E
  const double last = swe_julday(2050, 12, 31, 4.0, SE_GREG_CAL);
  // All the days at once: one engine, the clocks module's eot() over each.
  std::string days = "var r=[];for(var jd=" + std::to_string(first) + ";jd<=" + std::to_string(last) +
                     ";jd+=5)r.push(eot((jd-2440587.5)*1440).toFixed(5));r.join(',')";
  const std::string values = Utf16ToUtf8(RunScript(ProgramsFor({"clocks"}), "var eot=need('clocks').eot;", days).text);
  ASSERT_FALSE(values.empty());
  double worst = 0;
  std::size_t count = 0, pos = 0;
  for (double jd = first; jd <= last; jd += 5, ++count) {
    const std::size_t comma = values.find(',', pos);
    const double script_minutes = std::stod(values.substr(pos, comma - pos));
    pos = comma + 1;
    double ephemeris_days = 0;
    char error[AS_MAXCH] = "";
    ASSERT_EQ(swe_time_equ(jd, &ephemeris_days, error), OK) << error;
    const double difference = std::fabs(script_minutes * 60 - ephemeris_days * 86400);
    worst = std::max(worst, difference);
    ASSERT_LE(difference, 30.0) << "Julian day " << jd;
  }
  swe_close();
  EXPECT_GT(count, 10000u);
  std::printf("equation of time: %zu days, worst difference %.1f s\n", count, worst);
}

}  // namespace
}  // namespace velmora
