#pragma once
// What the chart library's tests share: a private temporary folder, a file's
// bytes, and a stand-in for the calendar that gives each birth its pillars.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "velmora/chart_store.h"

namespace velmora::testing {

// A new folder removed with everything in it at the end of the test.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "velmora-store-XXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Not the calendar: a fixed function of the entered numbers that names a
// cycle pair for each position, so that searches by pillar have something
// to find. Years outside 1901-2050 have none, as in the real calendar.
inline std::optional<FourPillars> FakePillars(const BirthEntry& birth) {
  if (birth.year < 1901 || birth.year > 2050) return std::nullopt;
  static const char* const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
  static const char* const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
  auto pair = [](int n) {
    n = ((n % 60) + 60) % 60;
    return std::string(kStems[n % 10]) + kBranches[n % 12];
  };
  return FourPillars{pair(birth.year - 4), pair(birth.year * 12 + birth.month),
                     pair(birth.year * 372 + birth.month * 31 + birth.day),
                     pair(birth.day * 12 + (birth.hour + 1) / 2)};
}

inline StoreOptions TestOptions(std::string version = "test-1") {
  StoreOptions options;
  options.program_version = std::move(version);
  options.pillars_of = FakePillars;
  return options;
}

// A chart with only what is required.
inline SavedChart Person(std::string name, int year, int month, int day, int hour) {
  SavedChart chart;
  chart.name = std::move(name);
  chart.birth.year = year;
  chart.birth.month = month;
  chart.birth.day = day;
  chart.birth.hour = hour;
  return chart;
}

}  // namespace velmora::testing
