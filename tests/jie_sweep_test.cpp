// Every 节 of 1901-2050, at each whole minute within two minutes of it, on
// China's clock, UTC+8, Xinjiang time, the local mean time of Ürümqi
// (87.6° E) and Harbin (126.6° E) and the apparent solar time of Ürümqi:
// the year and month pillars and the 节 that the facts' basis names follow
// from the birth's instant, worked out here from the clock's offset (and
// the equation of time, by the formula the calendar states), against the
// 节's second from the table.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "query/clock_changes.h"
#include "tests/query_test_support.h"

namespace velmora {
namespace {

using nlohmann::json;

constexpr long long kStandardTimeFrom = -21564000LL * 60;  // 1929-01-01 00:00 UTC+8, as civil seconds
constexpr long long kBeijingMeanSeconds = 7 * 3600 + 45 * 60 + 40;

const char* const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const kJie[] = {"小寒", "立春", "惊蛰", "清明", "立夏", "芒种",
                            "小暑", "立秋", "白露", "寒露", "立冬", "大雪"};

// China civil seconds to the instant (UTC seconds since 1970).
long long CivilInstant(long long civil) { return civil - (civil < kStandardTimeFrom ? kBeijingMeanSeconds : 8 * 3600); }

// Whether China's clock ran an hour ahead at instant `seconds`.
bool ClockAhead(long long seconds) {
  const std::vector<double>& periods = *DaylightSavingPeriods();
  const double minute = seconds / 60.0;
  for (std::size_t i = 0; i + 1 < periods.size(); i += 2) {
    if (minute >= periods[i] && minute < periods[i + 1]) return true;
  }
  return false;
}

long long Base36(const std::string& text) { return std::stoll(text, nullptr, 36); }

// The equation of time (apparent minus mean solar time) in seconds at
// instant `seconds`, by Smart's formula, as script/clocks.js has it.
double EquationOfTime(double seconds) {
  const double T = (seconds / 86400 + 2440587.5 - 2451545) / 36525, r = M_PI / 180;
  const double L0 = (280.46646 + 36000.76983 * T) * r, M = (357.52911 + 35999.05029 * T) * r;
  const double e = 0.016708634 - 0.000042037 * T;
  double u = std::tan((23.439291 - 0.0130042 * T) * r / 2);
  u = u * u;
  const double E = u * std::sin(2 * L0) - 2 * e * std::sin(M) + 4 * e * u * std::sin(M) * std::cos(2 * L0) -
                   0.5 * u * u * std::sin(4 * L0) - 1.25 * e * e * std::sin(2 * M);
  return E / r * 4 * 60;
}

TEST(JieSweep, PillarsFollowTheInstantToTheSecond) {
  using namespace std::chrono;
  ASSERT_TRUE(DaylightSavingPeriods().has_value());
  const std::string text = testing::Evaluate({"solar_term_table"}, "JSON.stringify(need('solar_term_table'))");
  ASSERT_FALSE(text.empty());
  const json table = json::parse(text);
  const int first = table["first"].get<int>();
  enum Kind { kChina, kFixed, kApparent };
  const struct Clocked {
    const char* name;
    Clock clock;
    const char16_t* longitude;
    Kind kind;
    long long offset;  // seconds east of UTC
  } clocks[] = {{"beijing", Clock::kBeijing, nullptr, kChina, 0},
                {"utc8", Clock::kUtc8, nullptr, kFixed, 8 * 3600},
                {"xinjiang", Clock::kXinjiang, nullptr, kFixed, 6 * 3600},
                {"local 87.6", Clock::kLocal, u"87.6", kFixed, 87600 * 240 / 1000},
                {"local 126.6", Clock::kLocal, u"126.6", kFixed, 126600 * 240 / 1000},
                {"solar 87.6", Clock::kSolar, u"87.6", kApparent, 87600 * 240 / 1000}};
  for (int year = 1901; year <= 2050; ++year) {
    const std::string minutes = table["minutes"].at(year - first), seconds = table["seconds"].at(year - first);
    const long long january =
        duration_cast<std::chrono::seconds>(sys_days{std::chrono::year{year} / 1 / 1}.time_since_epoch()).count();
    for (int j = 0; j < 12; ++j) {
      const int k = 2 * j;
      const long long term =
          CivilInstant(january + Base36(minutes.substr(4 * k, 4)) * 60 - Base36(seconds.substr(2 * k, 2)));
      for (const Clocked& c : clocks) {
        // The clock's offset at the 节, daylight saving included.
        const long long offset = c.kind != kChina
                                     ? c.offset
                                     : (term + 8 * 3600 < kStandardTimeFrom ? kBeijingMeanSeconds : 8 * 3600) +
                                           (ClockAhead(term) ? 3600 : 0);
        const double sun = c.kind == kApparent ? EquationOfTime(term) : 0;
        const long long reading = static_cast<long long>(std::floor((term + offset + sun) / 60.0));
        for (long long minute = reading - 2; minute <= reading + 2; ++minute) {
          // The birth's instant to the second; on the apparent sun's clock
          // the mean time less the equation of time at that instant.
          double instant = minute * 60.0 - offset;
          if (c.kind == kApparent) {
            const double mean = instant;
            for (int i = 0; i < 3; ++i) instant = mean - EquationOfTime(instant);
          }
          const long long birth = std::llround(instant);
          const bool after = birth >= term;
          const sys_seconds at{std::chrono::seconds{minute * 60}};
          const year_month_day date{floor<days>(at)};
          const hh_mm_ss clock{at - floor<days>(at)};
          QueryOptions options;
          options.convention = PillarConvention::kSolarTerms;
          options.clock = c.clock;
          if (c.longitude) options.birthplace = testing::PlaceAt(c.longitude);
          options.minute = int(clock.minutes().count());
          const json facts = testing::Facts(
              testing::Input(std::to_string(int(date.year())), std::to_string(unsigned(date.month())),
                             std::to_string(unsigned(date.day())), std::to_string(clock.hours().count())),
              options);
          const std::string what =
              std::to_string(year) + " " + kJie[j] + " " + c.name + " " + std::to_string(minute - reading) + " min";
          ASSERT_TRUE(facts.is_object()) << what;
          EXPECT_EQ(facts["pillars"]["month"]["branch"], kBranches[(j + (after ? 1 : 0)) % 12]) << what;
          EXPECT_EQ(facts["basis"]["jie"]["before"]["term"], kJie[after ? j : (j + 11) % 12]) << what;
          if (k == 2) {
            EXPECT_EQ(facts["pillars"]["year"]["branch"], kBranches[((after ? year : year - 1) - 4) % 12]) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
