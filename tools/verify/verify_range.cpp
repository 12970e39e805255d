// velmora_verify: runs every date and hour of a range of Gregorian years
// through the real query action (a fresh engine each, on every core), twice:
// the default query for its nine lines, and the same query for its facts.
// It checks the facts against invariants of the calendar that catch faults in
// the tables and the arithmetic (tools/verify/calendar_checks.h), and that
// the nine lines say exactly what the facts say.
//
//   velmora_verify [--from YEAR] [--to YEAR] [--hours H,H,...] [--threads N]
//
// Prints how many queries it checked, how many failed (the first few), and
// the time taken. Exit 0 when nothing failed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "query/query_action.h"
#include "query/text_codec.h"
#include "tools/script_data/script_data.h"
#include "tools/verify/calendar_checks.h"
#include "tools/verify/facts_reader.h"

namespace {

using namespace std::chrono;
using velmora::Utf16ToUtf8;
using velmora::Utf8ToUtf16;
using velmora::verify::Facts;

struct Options {
  int from = 1901;
  int to = 2050;
  std::vector<int> hours;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
};

// The leap month of each lunar year (0 = none), from the script's month
// codes and what each code means.
std::map<int, int> LeapMonthsFromTables() {
  std::map<int, int> leaps;
  const std::vector<std::vector<int>> tables = velmora::script_data::MonthTables();
  const std::vector<velmora::script_data::MonthCode> codes = velmora::script_data::MonthCodes();
  for (int table = 0; table < static_cast<int>(tables.size()); ++table) {
    if (tables[table].size() != 121) continue;
    for (int year = 0; year < 10; ++year) {
      int& leap = leaps[1901 + table * 10 + year];
      for (int month = 0; month < 12; ++month) {
        const int code = tables[table][year * 12 + month];
        if (code >= 0 && code < int(codes.size()) && codes[std::size_t(code)].leap_days > 0) leap = month + 1;
      }
    }
  }
  return leaps;
}

// One query's answers: its facts, and whether its nine lines said them.
struct Answered {
  Facts facts;
  std::string lines_differ;  // the first line that does not say the facts, if any
};

Answered AnswerOne(const velmora::QueryInput& input) {
  Answered answered;
  const velmora::QueryAnswer facts = velmora::Ask(input, {}, true);
  if (facts.facts.IsNull()) {
    answered.facts.error = "no facts: " + facts.message + facts.error;
  } else {
    answered.facts = velmora::verify::ReadFacts(velmora::ToJson(facts.facts));
  }
  if (!answered.facts.error.empty()) return answered;
  const std::vector<std::u16string> lines = velmora::ResultLines(velmora::RunQuery(input).text);
  const std::vector<std::u16string> said = velmora::verify::DrawLines(answered.facts);
  if (lines.size() != said.size()) {
    answered.lines_differ = std::to_string(lines.size()) + " lines";
  } else {
    for (std::size_t i = 0; i < lines.size() && answered.lines_differ.empty(); ++i) {
      if (lines[i] != said[i]) answered.lines_differ = "line " + std::to_string(i + 1) + ": " + Utf16ToUtf8(lines[i]);
    }
  }
  return answered;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  // Options come in pairs: a name and its value.
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: velmora_verify [--from YEAR] [--to YEAR] [--hours H,H,...] [--threads N]\n");
      std::exit(2);
    }
    const char* value = argv[i + 1];
    if (arg == "--from") {
      options.from = std::atoi(value);
    } else if (arg == "--to") {
      options.to = std::atoi(value);
    } else if (arg == "--threads") {
      options.threads = std::max(1, std::atoi(value));
    } else if (arg == "--hours") {
      std::stringstream list(value);
      for (std::string hour; std::getline(list, hour, ',');) options.hours.push_back(std::atoi(hour.c_str()));
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      std::exit(2);
    }
  }
  if (options.hours.empty()) {
    for (int hour = 0; hour < 24; ++hour) options.hours.push_back(hour);
  }
  std::sort(options.hours.begin(), options.hours.end());
  options.hours.erase(std::unique(options.hours.begin(), options.hours.end()), options.hours.end());
  if (options.from < 1901 || options.to > 2050 || options.from > options.to || options.hours.front() < 0 ||
      options.hours.back() > 23 || options.hours.front() > 22) {
    std::fprintf(stderr, "years must lie in 1901–2050 and the hours in 0–23, one of them below 23\n");
    std::exit(2);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  velmora::verify::Checker checker(options.hours.front(), LeapMonthsFromTables());

  const sys_days first = sys_days(year(options.from) / January / 1);
  const sys_days last = sys_days(year(options.to) / December / 31);
  const long total_days = (last - first).count() + 1;
  const std::size_t hours = options.hours.size();
  constexpr long kBlockDays = 256;
  std::vector<Answered> results(kBlockDays * hours);

  const auto start = steady_clock::now();
  for (long block = 0; block < total_days; block += kBlockDays) {
    const long days_here = std::min(kBlockDays, total_days - block);
    const std::size_t count = static_cast<std::size_t>(days_here) * hours;
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < options.threads; ++t) {
      workers.emplace_back([&] {
        for (std::size_t i; (i = next++) < count;) {
          const year_month_day ymd(first + days(static_cast<int>(block + static_cast<long>(i / hours))));
          results[i] = AnswerOne({Utf8ToUtf16(std::to_string(static_cast<int>(ymd.year()))),
                                  Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.month()))),
                                  Utf8ToUtf16(std::to_string(static_cast<unsigned>(ymd.day()))),
                                  Utf8ToUtf16(std::to_string(options.hours[i % hours]))});
        }
      });
    }
    workers.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const sys_days date = first + days(static_cast<int>(block + static_cast<long>(i / hours)));
      const int hour = options.hours[i % hours];
      if (!results[i].lines_differ.empty()) {
        checker.Fail(velmora::verify::Checker::Where(date, hour),
                     "the lines do not say the facts: " + results[i].lines_differ);
      }
      checker.CheckOne(date, hour, results[i].facts);
    }
    const year_month_day at(first + days(static_cast<int>(block + days_here - 1)));
    std::fprintf(stderr, "\rchecked through %d-%02u-%02u: %ld queries, %ld failed ", static_cast<int>(at.year()),
                 static_cast<unsigned>(at.month()), static_cast<unsigned>(at.day()), checker.checked(),
                 checker.failed());
  }
  checker.Finish();
  const double seconds = duration<double>(steady_clock::now() - start).count();
  std::fprintf(stderr, "\n");
  std::printf("%ld queries checked (%d-01-01 to %d-12-31, %zu hours a day, %u threads), %ld failed, %.1f s\n",
              checker.checked(), options.from, options.to, hours, options.threads, checker.failed(), seconds);
  for (const std::string& failure : checker.failures()) std::printf("  %s\n", failure.c_str());
  return checker.failed() == 0 ? 0 : 1;
}
