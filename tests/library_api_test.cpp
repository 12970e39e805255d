// The library's entry points for other programs: the birth in UTF-8, the
// code of an answer without a result, and the version the headers state.

#include <gtest/gtest.h>

#include <string>

#include "velmora/velmora.h"

namespace velmora {
namespace {

// Each query is asked twice, once with UTF-16 fields and once with the same fields in UTF-8; the
// trailing true is passed alike to both, so only the encoding differs between the two answers.
TEST(LibraryApi, Utf8EntryAnswersAsTheUtf16One) {
  QueryOptions options;
  options.chart = true;
  // QueryOptions{} covers the default reading and `options` the one with the chart on, so both
  // answer paths must give equal lines and facts.
  for (const QueryOptions& asked : {QueryOptions{}, options}) {
    const QueryAnswer wide = Ask({u"1985", u"2", u"23", u"15"}, asked, true);
    const QueryAnswer narrow = Ask({"1985", "2", "23", "15"}, asked, true);
    EXPECT_EQ(narrow.lines, wide.lines);
    EXPECT_EQ(narrow.facts, wide.facts);
  }
  // A year typed in other characters is shown as typed.
  EXPECT_EQ(Ask({"一九八五", "2", "23", "15"}).message, Ask({u"一九八五", u"2", u"23", u"15"}).message);
  // FindBirths works from four pillars in one string; its facts must not depend on whether that
  // string came as UTF-8 or UTF-16.
  EXPECT_EQ(FindBirths("乙丑 戊寅 甲辰 甲子").facts, FindBirths(u"乙丑 戊寅 甲辰 甲子").facts);
}

// Each row pairs an input and options with the code its answer must carry, covering an impossible
// date, an early year with the chart, an uncertainty of 181 minutes and the local clock.
TEST(LibraryApi, AnswersCarryACode) {
  QueryOptions chart;
  chart.chart = true;
  QueryOptions too_uncertain;
  too_uncertain.uncertainty_minutes = 181;
  QueryOptions local_clock;
  local_clock.clock = Clock::kLocal;
  const struct {
    QueryInputUtf8 input;
    QueryOptions options;
    ErrorCode code;
  } asked[] = {
      {{"1985", "2", "23", "15"}, {}, ErrorCode::kNone},
      {{"1985", "2", "23", "15"}, chart, ErrorCode::kNone},
      {{"1985", "2", "30", "15"}, {}, ErrorCode::kRejected},
      {{"1645", "1", "27", "15"}, chart, ErrorCode::kRejected},
      {{"1985", "2", "23", "15"}, too_uncertain, ErrorCode::kRejected},
      {{"1985", "2", "23", "15"}, local_clock, ErrorCode::kRejected},
  };
  for (const auto& a : asked) {
    const QueryAnswer answer = Ask(a.input, a.options);
    EXPECT_EQ(answer.Code(), a.code) << a.input.year << "-" << a.input.month << "-" << a.input.day << " "
                                     << answer.message;
    // Ties the two accessors together: an answer has a result exactly when its code is kNone.
    EXPECT_EQ(answer.Code() == ErrorCode::kNone, answer.HasResult());
  }
  EXPECT_EQ(FindBirths("乙丑 戊寅 甲辰 甲子").Code(), ErrorCode::kNone);
  // Four identical pillars get their own code, kPillarsRefused, apart from the kRejected given for
  // refused options.
  EXPECT_EQ(FindBirths("甲子 甲子 甲子 甲子").Code(), ErrorCode::kPillarsRefused);
  EXPECT_EQ(FindBirths("乙丑 戊寅 甲辰 甲子", local_clock).Code(), ErrorCode::kRejected);
}

// The linked library's numbers must equal the macros the headers were compiled with, and its text
// must join them with dots, so 1, 2 and 3 would read "1.2.3".
TEST(LibraryApi, VersionOfHeadersAndLibraryAgree) {
  const LibraryVersionNumbers linked = LibraryVersion();
  EXPECT_EQ(linked.major_number, VELMORA_VERSION_MAJOR);
  EXPECT_EQ(linked.minor_number, VELMORA_VERSION_MINOR);
  EXPECT_EQ(linked.patch_number, VELMORA_VERSION_PATCH);
  EXPECT_EQ(std::string(LibraryVersionText()), std::to_string(VELMORA_VERSION_MAJOR) + "." +
                                                   std::to_string(VELMORA_VERSION_MINOR) + "." +
                                                   std::to_string(VELMORA_VERSION_PATCH));
}

}  // namespace
}  // namespace velmora
