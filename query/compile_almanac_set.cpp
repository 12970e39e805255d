// Build-time tool: turns an almanac set's tables (a TSV file, its source
// note in the '#' lines at its top) into a calendar module that holds them
// compactly, so that the engine keeps one short string per distinct list
// and per table row instead of the file's text.
//
//   velmora_compile_almanac_set OUTPUT.js MODULE "SET NAME" TABLES.tsv
//
// The TSV's rows: kind (day | gods | hour), key, pillar, good list, bad list;
// lists joined by "、", "无" for an empty one. day: key the month pillar, pillar
// the day's; gods: key the month branch, pillar the day's; hour: key the day
// pillar, pillar the hour's. The module exports {name, source, day, gods,
// hour}; each table is {words, lists, rows}: the words of its lists, each
// distinct list as the words' numbers (two base-36 digits each), and each
// row (day: by month pillar, gods: by month branch, hour: by day pillar, in
// the sixty's or the branches' order) as four base-36 digits per cell (the
// good list's number, the bad list's) for the sixty day pillars (day, gods)
// or the twelve hours from 子 (hour). Any missing or repeated cell, or an
// hour pillar that 五鼠遁 does not give, stops the build.

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kStems = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const std::vector<std::string> kBranches = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};

int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return int(i);
  }
  return -1;
}

// A pillar's stem and branch (each three bytes of UTF-8), or -1s.
std::array<int, 2> Pillar(const std::string& text) {
  if (text.size() != 6) return {-1, -1};
  return {IndexOf(kStems, text.substr(0, 3)), IndexOf(kBranches, text.substr(3, 3))};
}

int SixtyIndex(const std::string& text) {
  const auto [s, b] = Pillar(text);
  if (s < 0 || b < 0 || s % 2 != b % 2) return -1;
  return (6 * s - 5 * b + 60) % 60;
}

std::string Base36(int value) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  return {kDigits[value / 36], kDigits[value % 36]};
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Table {
  std::vector<std::string> words;
  std::map<std::string, int> word_numbers;
  std::vector<std::string> lists;  // as word numbers
  std::map<std::string, int> list_numbers;
  std::vector<std::vector<std::string>> rows;  // cells, each four digits; empty: missing

  Table(int rows_count, int cells) : rows(std::size_t(rows_count), std::vector<std::string>(std::size_t(cells))) {}

  int ListNumber(const std::string& joined) {
    std::string codes;
    if (joined != "无") {
      std::size_t pos = 0;
      for (;;) {
        const std::size_t end = joined.find("、", pos);
        const std::string word = joined.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        auto [found, added] = word_numbers.emplace(word, int(words.size()));
        if (added) words.push_back(word);
        codes += Base36(found->second);
        if (end == std::string::npos) break;
        pos = end + std::string("、").size();
      }
    }
    auto [found, added] = list_numbers.emplace(codes, int(lists.size()));
    if (added) lists.push_back(codes);
    return found->second;
  }

  std::string Js() const {
    std::string out = "{words:[";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? "," : "") + Quoted(words[i]);
    out += "],\nlists:[";
    for (std::size_t i = 0; i < lists.size(); ++i) out += std::string(i ? "," : "") + (i % 16 ? "" : "\n") + Quoted(lists[i]);
    out += "],\nrows:[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string row;
      for (const std::string& cell : rows[i]) row += cell;
      out += (i ? ",\n" : "\n") + Quoted(row);
    }
    return out + "]}";
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUTPUT.js MODULE \"SET NAME\" TABLES.tsv\n", argv[0]);
    return 2;
  }
  const std::string path = argv[4];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return 1;
  }
  Table day(60, 60), gods(12, 60), hour(60, 12);
  std::string source, line;
  int number = 0;
  const auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, why.c_str());
    return 1;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '#') {
      source += (source.empty() ? "" : " ") + line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1);
      continue;
    }
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 5) return fail("a row has five fields");
    const int pillar = SixtyIndex(fields[2]);
    if (pillar < 0) return fail("\"" + fields[2] + "\" is not a pillar");
    Table* table;
    int row, cell;
    if (fields[0] == "day") {
      table = &day;
      row = SixtyIndex(fields[1]);
      cell = pillar;
    } else if (fields[0] == "gods") {
      table = &gods;
      row = IndexOf(kBranches, fields[1]);
      cell = pillar;
    } else if (fields[0] == "hour") {
      table = &hour;
      row = SixtyIndex(fields[1]);
      cell = pillar % 12;
      // 五鼠遁: the hour of branch b on a day of stem s has stem (s % 5) * 2 + b.
      if (row >= 0 && (row % 10 % 5 * 2 + cell) % 10 != pillar % 10) return fail(fields[2] + " is no hour of " + fields[1]);
    } else {
      return fail("unknown kind \"" + fields[0] + "\"");
    }
    if (row < 0) return fail("\"" + fields[1] + "\" is no key of its kind");
    std::string& at = table->rows[std::size_t(row)][std::size_t(cell)];
    if (!at.empty()) return fail("a cell given twice");
    const int good = table->ListNumber(fields[3]), bad = table->ListNumber(fields[4]);
    at = Base36(good) + Base36(bad);
  }
  for (const Table* table : {&day, &gods, &hour}) {
    if (table->lists.size() > 36 * 36 || table->words.size() > 36 * 36) return fail("more than 1296 lists or words");
    for (const auto& row : table->rows) {
      for (const std::string& cell : row) {
        if (cell.empty()) return fail("the tables miss a cell");
      }
    }
  }
  std::string out = "// Generated at build time by velmora_compile_almanac_set from " + path + "; do not edit.\n";
  out += "define(" + Quoted(argv[2]) + ",[],function(){\"use strict\";return {name:" + Quoted(argv[3]) +
         ",\nsource:" + Quoted(source) + ",\nday:" + day.Js() + ",\ngods:" + gods.Js() + ",\nhour:" + hour.Js() +
         "};});\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}
