// Fuzz target: arbitrary bytes become the four inputs of a query, which runs
// through the real query action and script host. Besides not crashing, every
// answer must be one the script can give: no result, or nine lines that show
// the year exactly as given; and a message only from the script's own list,
// with the inputs inserted where the script inserts them. Anything else would
// mean that an input ran as code.
//
// The bytes split at tabs into year, month, day and hour. A first byte of
// 0x01 makes each field UTF-16LE code units (so unpaired surrogates occur);
// otherwise the fields are UTF-8.
//
// A first byte of 0x02 asks a query with options instead: a byte of flags
// (lunar input, leap month, solar terms, 早晚子时, chart, the facts as JSON,
// the relations with the 神煞 of the set 常用, a 流年 with a 流月's days),
// then tab-separated year, month, day, hour, minute, longitude, clock, sex,
// the uncertainty's minutes, the 神煞 set's name, the birthplace's name and
// the relation set's name. The options are typed as a front end types them:
// the minute when it is a whole number (out of range included), the
// birthplace when the longitude reads as one, the clock and the sex when
// named; the uncertainty is its field's first character's value, up to 180
// (0 included, which is refused). The sets' names are their bytes as they
// are (常用 for an empty 神煞 set, none for an empty relation set), the
// place's name any text: every text option is the fuzzer's. The answer must
// then be the calendar's: lines starting as a result does, or no lines with
// a reason and never a script error; the facts only with lines, and the
// chart's lines only when asked for without the facts.
//
// A first byte of 0x03 hands the rest to the reader of the Asia/Shanghai
// zone file instead. Besides not crashing, what it accepts must be periods:
// start and end in turn, in strictly increasing order.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/clock_changes.h"
#include "query/query_action.h"
#include "query/text_codec.h"
#include "velmora/query.h"

namespace {

std::u16string Decode(std::string_view bytes, bool utf16) {
  if (!utf16) return velmora::Utf8ToUtf16(bytes);
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return units;
}

velmora::QueryInput Split(std::string_view data) {
  const bool utf16 = !data.empty() && data.front() == '\x01';
  if (utf16) data.remove_prefix(1);
  std::u16string fields[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t tab = i < 3 ? data.find('\t') : std::string_view::npos;
    fields[i] = Decode(data.substr(0, tab), utf16);
    data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
  }
  return {fields[0], fields[1], fields[2], fields[3]};
}

bool IsScriptMessage(const std::u16string& message, const velmora::QueryInput& input) {
  const std::u16string again = u"重新输入！";
  const std::u16string fixed[] = {u"年应在1901—2050之间。", u"年应只写数字，如1985。", u"月应在1与12之间。",
                                  u"日应在1与31之间。", u"时应在0与23之间。"};
  for (const std::u16string& text : fixed) {
    if (message == text + again) return true;
  }
  return message == input.month + u"月只有30天。" + again ||
         message == input.year + u"年是平年，2月只有28天。" + again ||
         message == input.year + u"年是闰年，2月只有29天。" + again;
}

std::size_t CountLineBreaks(std::u16string_view text) {
  std::size_t breaks = 0;
  for (std::size_t pos = 0; (pos = text.find(u"\r\n", pos)) != std::u16string_view::npos; pos += 2) ++breaks;
  return breaks;
}

[[noreturn]] void Violation(const char* what, const velmora::ScriptResult& result) {
  std::fprintf(stderr, "%s\ntext: %s\nmessage: %s\n", what, velmora::Utf16ToUtf8(result.text).c_str(),
               velmora::Utf16ToUtf8(result.message).c_str());
  std::abort();
}

[[noreturn]] void Violation(const char* what, const velmora::QueryAnswer& answer) {
  std::fprintf(stderr, "%s\nfirst line: %s\nmessage: %s\nerror: %s\n", what,
               answer.lines.empty() ? "" : answer.lines.front().c_str(), answer.message.c_str(), answer.error.c_str());
  std::abort();
}

// A minute as a front end reads it: a whole number, else none.
std::optional<int> WholeNumber(std::string_view text) {
  int number = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A query with options, from the bytes after the 0x02.
int FuzzOptions(std::string_view data) {
  if (data.empty()) return 0;
  const unsigned flags = static_cast<unsigned char>(data.front());
  data.remove_prefix(1);
  constexpr int kFields = 12;
  std::string_view texts[kFields];
  std::u16string fields[kFields];
  for (int i = 0; i < kFields; ++i) {
    const std::size_t tab = i < kFields - 1 ? data.find('\t') : std::string_view::npos;
    texts[i] = data.substr(0, tab);
    fields[i] = velmora::Utf8ToUtf16(texts[i]);
    data = tab == std::string_view::npos ? std::string_view() : data.substr(tab + 1);
  }
  velmora::QueryOptions options;
  if (flags & 1) options.calendar = velmora::InputCalendar::kLunar;
  options.leap_month = flags & 2;
  if (flags & 4) options.convention = velmora::PillarConvention::kSolarTerms;
  if (flags & 8) options.zi = velmora::ZiConvention::kSplit;
  options.chart = flags & 16;
  const bool facts = flags & 32;
  options.minute = WholeNumber(texts[4]);
  if (const std::optional<velmora::Longitude> longitude = velmora::ReadLongitude(fields[5])) {
    options.birthplace = velmora::Birthplace{*longitude, std::nullopt};
    if (!texts[10].empty()) options.birthplace->name = fields[10];
  }
  options.clock = velmora::ClockNamed(texts[6]);
  if (texts[7] == "male") options.sex = velmora::Sex::kMale;
  if (texts[7] == "female") options.sex = velmora::Sex::kFemale;
  if (!fields[8].empty()) options.uncertainty_minutes = std::min<int>(fields[8][0], 180);
  if (flags & 64) {
    options.relations = true;
    options.shensha_set = texts[9].empty() ? std::string("常用") : std::string(texts[9]);
    if (!texts[11].empty()) options.relation_set = std::string(texts[11]);
  }
  if (flags & 128) {
    // The year and month from the uncertainty's character too.
    const int seed = fields[8].empty() ? 0 : fields[8][0];
    options.flow_year = 1901 + seed % 150;
    options.flow_month = 1 + seed % 12;
  }
  const velmora::QueryAnswer answer = velmora::Ask({fields[0], fields[1], fields[2], fields[3]}, options, facts);
  if (!answer.error.empty()) Violation("a script error", answer);
  if (!answer.HasResult()) {
    if (!answer.chart_lines.empty() || !answer.facts.IsNull()) Violation("facts without a result", answer);
    if (answer.message.empty()) Violation("no result and no reason", answer);
    // An unknown set is refused by its name, as UTF-8 (bad bytes as U+FFFD).
    const std::pair<std::string_view, std::optional<std::string>> sets[] = {
        {"不认识的神煞规则“", options.shensha_set}, {"不认识的刑冲合会规则集“", options.relation_set}};
    for (const auto& [refusal, name] : sets) {
      if (name && answer.message.starts_with(refusal) &&
          !answer.message.starts_with(std::string(refusal) + velmora::Utf16ToUtf8(velmora::Utf8ToUtf16(*name)) + "”")) {
        Violation("an unknown set not refused by its name", answer);
      }
    }
    return 0;
  }
  if (!answer.message.empty()) Violation("a result and a message", answer);
  if (answer.lines.size() < 9 || answer.lines[0] != "查询结果：" || !answer.lines[1].starts_with("公历：")) {
    Violation("not a result's lines", answer);
  }
  if ((options.chart && !facts) != !answer.chart_lines.empty()) {
    Violation("chart lines without the chart, or none with it", answer);
  }
  if (facts != answer.facts.IsObject()) Violation("facts not as asked", answer);
  return 0;
}

// Zone file bytes, from the bytes after the 0x03.
int FuzzZoneFile(std::string_view data) {
  const std::optional<std::vector<double>> periods = velmora::DaylightSavingPeriodsFromBytes(data);
  if (!periods) return 0;
  if (periods->size() % 2 != 0) Violation("a period without its end", velmora::ScriptResult{});
  for (std::size_t i = 1; i < periods->size(); ++i) {
    if (!((*periods)[i - 1] < (*periods)[i])) Violation("periods out of order", velmora::ScriptResult{});
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 0x02) return FuzzOptions({reinterpret_cast<const char*>(data) + 1, size - 1});
  if (size > 0 && data[0] == 0x03) return FuzzZoneFile({reinterpret_cast<const char*>(data) + 1, size - 1});
  const velmora::QueryInput input = Split({reinterpret_cast<const char*>(data), size});
  const velmora::ScriptResult result = velmora::RunQuery(input);

  if (!result.message.empty() && !IsScriptMessage(result.message, input)) Violation("foreign message", result);
  if (result.text.empty()) return 0;
  if (!result.message.empty()) Violation("a result and a message", result);

  // Nine lines; an input shown as typed may hold CR LF and add lines of its own.
  const std::size_t typed_breaks = CountLineBreaks(input.year) + CountLineBreaks(input.month) +
                                   CountLineBreaks(input.day) + CountLineBreaks(input.hour);
  if (CountLineBreaks(result.text) != 8 + typed_breaks) Violation("not nine lines", result);
  const std::u16string second_line = u"查询结果：\r\n公历：" + input.year + u"年";
  if (!result.text.starts_with(second_line)) Violation("second line does not show the year as given", result);
  return 0;
}
