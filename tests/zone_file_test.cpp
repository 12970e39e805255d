// The reader of the Asia/Shanghai zone file: the real file gives China's
// daylight saving periods, and every malformed, hostile or strange file
// (negative counts, cut short, unsorted, ending in daylight saving, a
// directory, a FIFO, a link to a device) is refused as unreadable, never a
// crash, a hang or periods read from part of it. The program then refuses a
// `beijing` query with its message and exit 2 and answers on the other clocks.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "query/clock_changes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const char kRealZone[] = "/usr/share/zoneinfo/Asia/Shanghai";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A compiled zone file (TZif) made from its parts, so that one part at a
// time can be made wrong.
struct ZoneType {
  std::int32_t offset;
  std::uint8_t dst;
  std::uint8_t designation;
};

struct Zone {
  char version = '2';
  std::vector<std::int64_t> times;
  std::vector<std::uint8_t> type_of;  // one per transition
  std::vector<ZoneType> types;
  std::string designations;
  std::string footer = "\nCST-8\n";
};

void Put(std::string& out, std::uint64_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
}

// A header and its data block, with times of `time_size` bytes.
std::string Block(const Zone& zone, int time_size) {
  std::string out = "TZif";
  out += zone.version;
  out.append(15, '\0');
  for (std::size_t count : {std::size_t(0), std::size_t(0), std::size_t(0), zone.times.size(), zone.types.size(),
                            zone.designations.size()}) {
    Put(out, count, 4);
  }
  for (std::int64_t time : zone.times) Put(out, std::uint64_t(time), time_size);
  for (std::uint8_t type : zone.type_of) out += static_cast<char>(type);
  for (const ZoneType& type : zone.types) {
    Put(out, std::uint32_t(type.offset), 4);
    out += static_cast<char>(type.dst);
    out += static_cast<char>(type.designation);
  }
  return out + zone.designations;
}

// The file's bytes: version 0 holds the 32-bit block only; version 2 on a
// minimal 32-bit block (as zic writes "slim" files), the 64-bit block and
// the footer.
std::string Bytes(const Zone& zone) {
  if (zone.version == '\0') return Block(zone, 4);
  const Zone slim{zone.version, {}, {}, {{28800, 0, 0}}, std::string(1, '\0'), ""};
  return Block(slim, 4) + Block(zone, 8) + zone.footer;
}

// Where the 64-bit header starts in Bytes() of a version 2 zone.
constexpr std::size_t kSecondHeader = 44 + 7;

// The counts of a header, by index: 3 transitions, 4 types.
std::string WithCount(std::string bytes, std::size_t header, int index, std::uint32_t value) {
  std::string count;
  Put(count, value, 4);
  bytes.replace(header + 20 + 4 * std::size_t(index), 4, count);
  return bytes;
}

// China's zone in short: local mean time to UTC+8 in 1900, and daylight
// saving from 4 May to 14 September 1986.
Zone China1986() {
  Zone zone;
  zone.times = {-2177481943, 515527200, 527014800};
  zone.type_of = {2, 1, 2};
  zone.types = {{29143, 0, 0}, {32400, 1, 4}, {28800, 0, 8}};
  zone.designations = std::string("LMT\0CDT\0CST\0", 12);
  return zone;
}

const std::vector<double> kPeriods1986 = {8592120, 8783580};  // minutes since 1970, UTC

Zone Changed(const std::function<void(Zone&)>& change) {
  Zone zone = China1986();
  change(zone);
  return zone;
}

TEST(ZoneFile, ReadsTheRealZone) {
  const std::optional<std::vector<double>> periods = DaylightSavingPeriodsFromFile(kRealZone);
  ASSERT_TRUE(periods.has_value());
  // 1919, 1940, 1941, 1942-1945, 1946-1949 and 1986-1991: 14 periods.
  ASSERT_EQ(periods->size(), 28u);
  EXPECT_EQ(periods->front(), -26677920);                           // 1919-04-12 16:00 UTC, 13 April 0:00 Beijing
  EXPECT_EQ((*periods)[1], -26431740);                              // 1919-09-30 15:00 UTC
  EXPECT_EQ(periods->back(), 11414460);                             // 1991-09-14 17:00 UTC
  for (const double start : {-14684160.0, 8592120.0, 9620280.0}) {  // 1942, 1986, 1988
    EXPECT_NE(std::find(periods->begin(), periods->end(), start), periods->end()) << start;
  }
  for (std::size_t i = 1; i < periods->size(); ++i) EXPECT_LT((*periods)[i - 1], (*periods)[i]) << i;
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(ReadFile(kRealZone)), periods);
  if (!std::getenv("TZDIR")) {
    EXPECT_EQ(DaylightSavingPeriods(), periods);
  }
}

TEST(ZoneFile, ReadsWellMadeFilesOfEitherVersion) {
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(China1986())), kPeriods1986);
  // 32-bit times begin in December 1901, as zic writes them.
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(Changed([](Zone& z) {
              z.version = '\0';
              z.times[0] = INT32_MIN;
            }))),
            kPeriods1986);
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(Changed([](Zone& z) { z.version = '4'; }))), kPeriods1986);
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(Changed([](Zone& z) { z.footer = "\n<+08>-8\n"; }))), kPeriods1986);
  // An empty TZ string is allowed: the last type then holds for ever.
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(Changed([](Zone& z) { z.footer = "\n\n"; }))), kPeriods1986);
  // No daylight saving at all is a zone too.
  EXPECT_EQ(DaylightSavingPeriodsFromBytes(Bytes(Changed([](Zone& z) {
              z.times.resize(1);
              z.type_of.resize(1);
            }))),
            std::vector<double>{});
}

TEST(ZoneFile, RefusesMalformedBytes) {
  const std::string good = Bytes(China1986());
  std::string header_only = Bytes(Changed([](Zone& z) { z.version = '\0'; })).substr(0, 44);
  header_only = WithCount(WithCount(header_only, 0, 3, 1), 0, 4, 0xFFFFFFFF);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"44 bytes, one transition and a type count of -1", header_only},
      {"a count of -1 in the 32-bit header", WithCount(good, 0, 3, 0xFFFFFFFF)},
      {"a type count of -1 in the 32-bit header", WithCount(good, 0, 4, 0xFFFFFFFF)},
      {"a transition count of -1", WithCount(good, kSecondHeader, 3, 0xFFFFFFFF)},
      {"a type count of -1", WithCount(good, kSecondHeader, 4, 0xFFFFFFFF)},
      {"a leap second count of -1", WithCount(good, kSecondHeader, 2, 0xFFFFFFFF)},
      {"a transition count one short", WithCount(good, kSecondHeader, 3, 2)},
      {"a transition count one over", WithCount(good, kSecondHeader, 3, 4)},
      {"no types", WithCount(good, kSecondHeader, 4, 0)},
      {"indicators for some types only", WithCount(good, kSecondHeader, 0, 1)},
      {"no magic", "TZig" + good.substr(4)},
      {"version 1", Bytes(Changed([](Zone& z) { z.version = '1'; }))},
      {"a second header without its magic", good.substr(0, kSecondHeader) + "TZiX" + good.substr(kSecondHeader + 4)},
      {"unsorted transitions", Bytes(Changed([](Zone& z) { std::swap(z.times[1], z.times[2]); }))},
      {"two transitions at one instant", Bytes(Changed([](Zone& z) { z.times[2] = z.times[1]; }))},
      {"ending inside daylight saving", Bytes(Changed([](Zone& z) {
         z.times.pop_back();
         z.type_of.pop_back();
       }))},
      {"daylight saving before the first transition", Bytes(Changed([](Zone& z) {
         z.types[0].dst = 1;
         z.types[0].offset = 32400;
       }))},
      {"a type index past the types", Bytes(Changed([](Zone& z) { z.type_of[2] = 3; }))},
      {"a daylight saving flag of 2", Bytes(Changed([](Zone& z) { z.types[1].dst = 2; }))},
      {"a designation past the characters", Bytes(Changed([](Zone& z) { z.types[2].designation = 12; }))},
      {"daylight saving two hours ahead", Bytes(Changed([](Zone& z) { z.types[1].offset = 36000; }))},
      {"daylight saving ending at another offset", Bytes(Changed([](Zone& z) { z.type_of[2] = 0; }))},
      {"a footer with a daylight saving rule",
       Bytes(Changed([](Zone& z) { z.footer = "\nCST-8CDT,M4.2.0,M9.2.0\n"; }))},
      {"a footer with a daylight saving name", Bytes(Changed([](Zone& z) { z.footer = "\nCST-8CDT\n"; }))},
      {"no footer", Bytes(Changed([](Zone& z) { z.footer = ""; }))},
      {"a footer without its last newline", Bytes(Changed([](Zone& z) { z.footer = "\nCST-8"; }))},
      {"bytes after the footer", good + "CST-8\n"},
      {"bytes after a version 0 file", Bytes(Changed([](Zone& z) {
                                         z.version = '\0';
                                         z.times[0] = INT32_MIN;
                                       })) +
                                           "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(DaylightSavingPeriodsFromBytes(c.bytes), std::nullopt) << c.what;
}

// Every way to cut the real file short, and the synthetic one.
TEST(ZoneFile, RefusesEveryTruncation) {
  for (const std::string& whole : {ReadFile(kRealZone), Bytes(China1986())}) {
    ASSERT_TRUE(DaylightSavingPeriodsFromBytes(whole).has_value());
    for (std::size_t size = 0; size < whole.size(); ++size) {
      EXPECT_EQ(DaylightSavingPeriodsFromBytes(whole.substr(0, size)), std::nullopt) << size << " bytes";
    }
  }
}

// A folder standing for TZDIR, removed with everything in it.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("velmora-zone-test-" + std::to_string(::getpid()));
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path / "Asia");
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path Zone() const { return path / "Asia" / "Shanghai"; }
};

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The kinds of file that can stand at Asia/Shanghai: made by `make` in an
// empty folder; true when the reader must accept it.
struct FileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  bool readable;
};

const std::vector<FileCase>& FileCases() {
  static const std::vector<FileCase> cases = {
      {"a link to the real zone", [](const fs::path& p) { fs::create_symlink(kRealZone, p); }, true},
      {"a missing file", [](const fs::path&) {}, false},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink(p, p); }, false},
      {"an empty file", [](const fs::path& p) { Write(p, ""); }, false},
      {"the real zone followed by 64 KiB",
       [](const fs::path& p) { Write(p, ReadFile(kRealZone) + std::string(65536, '\n')); }, false},
      {"44 bytes with a type count of -1",
       [](const fs::path& p) {
         Zone zone = China1986();
         zone.version = '\0';
         Write(p, WithCount(WithCount(Bytes(zone).substr(0, 44), 0, 3, 1), 0, 4, 0xFFFFFFFF));
       },
       false},
      {"a file ending inside daylight saving",
       [](const fs::path& p) {
         Write(p, Bytes(Changed([](Zone& z) {
                 z.times.pop_back();
                 z.type_of.pop_back();
               })));
       },
       false},
  };
  return cases;
}

TEST(ZoneFile, ReadsOnlyRegularFiles) {
  for (const FileCase& c : FileCases()) {
    TempDir dir;
    c.make(dir.Zone());
    EXPECT_EQ(DaylightSavingPeriodsFromFile(dir.Zone().string()).has_value(), c.readable) << c.what;
  }
}

// The program with TZDIR at each kind of file: a `beijing` query (the
// default clock) is refused with the zone's message and exit 2 when the file
// is unreadable; the UTC+8 clock answers whatever the file is.
TEST(ZoneFile, ProgramRefusesOnlyWhatNeedsTheZone) {
  const char* const kBeijing = "--solar-terms 1988 6 5 23:30";
  const char* const kUtc8 = "--clock utc8 --solar-terms 1988 6 5 23:30";
  for (const FileCase& c : FileCases()) {
    TempDir dir;
    c.make(dir.Zone());
    const fs::path err = dir.path / "err";
    const auto run = [&](const char* args) {
      const std::string command = "TZDIR='" + dir.path.string() + "' timeout 60 '" + VELMORA_QUERY_PATH + "' " + args +
                                  " >/dev/null 2>'" + err.string() + "'";
      const int status = std::system(command.c_str());
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(kBeijing), c.readable ? 0 : 2) << c.what;
    if (!c.readable) {
      EXPECT_TRUE(ReadFile(err).starts_with("读不到系统的时区数据（Asia/Shanghai，由 tzdata 提供）"))
          << c.what << ": " << ReadFile(err);
    }
    EXPECT_EQ(run(kUtc8), 0) << c.what << ": " << ReadFile(err);
  }
}

}  // namespace
}  // namespace velmora
