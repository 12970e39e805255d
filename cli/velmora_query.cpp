// velmora-query: the calendar query on the command line, over the same core
// as the window. One query from the arguments, or many from standard input
// with --batch (one fresh engine per query).

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "query/input_lists.h"
#include "query/query_action.h"
#include "query/text_codec.h"

namespace {

using velmora::InputList;

constexpr int kExitOk = 0;
constexpr int kExitNoResult = 1;
constexpr int kExitUsage = 2;

const std::string kNoResult = velmora::Utf16ToUtf8(velmora::kNoResultMessage);

constexpr std::string_view kUsage =
    "用法：velmora-query 年 月 日 时\n"
    "      velmora-query --batch\n"
    "      velmora-query --help\n"
    "\n"
    "由公历出生时间（1901—2050年）查询农历日期、八字、五行、方位与生肖。\n"
    "  年  公历年份，照输入原样使用（含空格时请加引号）\n"
    "  月  1 到 12\n"
    "  日  1 到 31\n"
    "  时  0 到 23\n"
    "\n"
    "--batch  从标准输入逐行读取查询，每行四项以制表符分隔（年、月、日、时）；\n"
    "         每行输出一行：九行结果以制表符相连，或 error、制表符与原因。\n"
    "\n"
    "退出码：0 成功；1 查询没有结果；2 输入被拒绝或用法错误。\n";

struct Field {
  const char* name;
  InputList list;
};

constexpr Field kMonthField{"月（MONTH）", velmora::kMonthList};
constexpr Field kDayField{"日（DAY）", velmora::kDayList};
constexpr Field kHourField{"时（HOUR）", velmora::kHourList};

// Empty when every list field holds one of its items; else the message
// naming the first field that does not.
std::string CheckListFields(std::string_view month, std::string_view day, std::string_view hour) {
  const std::pair<Field, std::string_view> fields[] = {
      {kMonthField, month}, {kDayField, day}, {kHourField, hour}};
  for (const auto& [field, value] : fields) {
    if (!velmora::IsListItem(value, field.list)) {
      return std::string(field.name) + "应为 " + std::to_string(field.list.first) + " 到 " +
             std::to_string(field.list.last) + " 之间的整数，而不是“" + std::string(value) + "”。";
    }
  }
  return {};
}

velmora::QueryInput MakeInput(std::string_view year, std::string_view month, std::string_view day,
                              std::string_view hour) {
  return {velmora::Utf8ToUtf16(year), velmora::Utf8ToUtf16(month), velmora::Utf8ToUtf16(day),
          velmora::Utf8ToUtf16(hour)};
}

int RunOne(char** argv) {
  if (std::string problem = CheckListFields(argv[2], argv[3], argv[4]); !problem.empty()) {
    std::cerr << "velmora-query: " << problem << "\n\n" << kUsage;
    return kExitUsage;
  }
  const velmora::ScriptResult result = velmora::RunQuery(MakeInput(argv[1], argv[2], argv[3], argv[4]));
  if (!result.text.empty()) {
    for (const std::u16string& text_line : velmora::ResultLines(result.text)) {
      std::cout << velmora::Utf16ToUtf8(text_line) << '\n';
    }
    return std::cout.flush() ? kExitOk : kExitNoResult;
  }
  if (!result.message.empty()) {
    std::cerr << velmora::Utf16ToUtf8(result.message) << '\n';
    return kExitUsage;
  }
  std::cerr << kNoResult << '\n';
  return kExitNoResult;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t pos = 0;;) {
    const std::size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return fields;
    pos = tab + 1;
  }
}

// A batch output line must stay one line of tab-separated fields, so line
// breaks and tabs inside a field (a year typed with them) become spaces.
std::string FlattenField(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string AnswerBatchLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() != 4) {
    return "error\t每行应有四项（年、月、日、时），以制表符分隔，而这一行有 " +
           std::to_string(fields.size()) + " 项。";
  }
  if (std::string problem = CheckListFields(fields[1], fields[2], fields[3]); !problem.empty()) {
    return "error\t" + FlattenField(std::move(problem));
  }
  const velmora::ScriptResult result = velmora::RunQuery(MakeInput(fields[0], fields[1], fields[2], fields[3]));
  if (!result.text.empty()) {
    std::string out;
    for (const std::u16string& text_line : velmora::ResultLines(result.text)) {
      if (!out.empty()) out += '\t';
      out += FlattenField(velmora::Utf16ToUtf8(text_line));
    }
    return out;
  }
  if (!result.message.empty()) return "error\t" + FlattenField(velmora::Utf16ToUtf8(result.message));
  return "error\t" + kNoResult;
}

int RunBatch() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << AnswerBatchLine(line) << '\n';
    if (!std::cout) return kExitNoResult;
  }
  std::cout.flush();
  if (!std::cout || std::cin.bad()) return kExitNoResult;
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << kUsage;
    return kExitOk;
  }
  if (argc == 2 && first == "--batch") return RunBatch();
  if (argc == 5) return RunOne(argv);
  std::cerr << kUsage;
  return kExitUsage;
}
