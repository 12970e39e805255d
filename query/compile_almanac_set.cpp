// Build-time tool: turns an almanac set's tables (a TSV file, its source
// note in the '#' lines at its top) into a calendar module that holds them
// compactly: each distinct list once, and every cell of the tables as one
// number that names its two lists.
//
//   velmora_compile_almanac_set OUTPUT.js MODULE "SET NAME" TABLES.tsv
//
// The TSV's rows: kind (day | gods | hour), key, pillar, good list, bad list;
// lists joined by "、", "无" for an empty one. day: key the month pillar, pillar
// the day's; gods: key the month branch, pillar the day's; hour: key the day
// pillar, pillar the hour's. The day table is kept by the month's branch: the
// build stops if the five month pillars of a branch disagree on a day (the
// month tables give the 宜忌 by the month's branch). The module exports {name, source, day, gods,
// hour}; each table is {words, codes, starts, cells}: its words, keyed by a
// code of two letters; its distinct lists, each as its words' codes joined
// by ".", all one after another in the string `codes`, each from its start
// in `starts` to the next one's (a last start ends the last list); and its
// cells row after row (day and gods: by month branch, hour: by
// day pillar, in the sixty's or the branches' order), the sixty day pillars
// (day, gods) or the twelve hours from 子 (hour) of each, as good * 2048 +
// bad (the lists' numbers). Any missing or repeated cell, or an hour pillar
// that 五鼠遁 does not give, stops the build. A query reads a cell with two
// integer operations and a list with a substring, a split and a lookup per
// word: the engine's image holds one short string of ASCII per table and
// every word once.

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

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

constexpr int kListBits = 11;  // a cell's bad list takes its low 11 bits

struct Table {
  std::vector<std::string> words;
  std::map<std::string, std::string> word_codes;
  std::vector<std::string> lists;  // the words' codes joined by "."
  std::map<std::string, int> list_numbers;
  std::vector<std::vector<int>> cells;  // -1: missing

  Table(int rows, int row_cells) : cells(std::size_t(rows), std::vector<int>(std::size_t(row_cells), -1)) {}

  // Word n's code: two letters, A to Z then a to z.
  static std::string Code(std::size_t n) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return {kLetters[n / 52], kLetters[n % 52]};
  }

  int ListNumber(const std::string& joined) {
    std::string codes;
    if (joined != "无") {
      for (std::size_t pos = 0;;) {
        const std::size_t end = joined.find("、", pos);
        const std::string word = joined.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        auto [found, added] = word_codes.emplace(word, Code(words.size()));
        if (added) words.push_back(word);
        codes += (codes.empty() ? "" : ".") + found->second;
        if (end == std::string::npos) break;
        pos = end + std::string("、").size();
      }
    }
    auto [found, added] = list_numbers.emplace(codes, int(lists.size()));
    if (added) lists.push_back(codes);
    return found->second;
  }

  std::string Js() const {
    std::string out = "{words:{";
    for (std::size_t i = 0; i < words.size(); ++i) out += std::string(i ? "," : "") + Code(i) + ":" + Quoted(words[i]);
    std::string all, starts;
    for (std::size_t i = 0; i < lists.size(); ++i) {
      starts += std::string(i ? "," : "") + (i % 24 ? "" : "\n") + std::to_string(all.size());
      all += lists[i];
    }
    starts += "," + std::to_string(all.size());
    out += "},\ncodes:" + Quoted(all) + ",\nstarts:[" + starts + "],\ncells:[";
    std::size_t written = 0;
    for (const auto& row : cells) {
      for (const int cell : row) {
        out += std::string(written ? "," : "") + (written % 24 ? "" : "\n") + std::to_string(cell);
        ++written;
      }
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
  Table day(12, 60), gods(12, 60), hour(60, 12);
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
      // Appended in two steps: GCC 12 warns (-Wrestrict, wrongly) on a literal + a temporary string.
      if (!source.empty()) source += ' ';
      source += line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1);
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
      row = SixtyIndex(fields[1]) < 0 ? -1 : SixtyIndex(fields[1]) % 12;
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
      if (row >= 0 && (row % 10 % 5 * 2 + cell) % 10 != pillar % 10)
        return fail(fields[2] + " is no hour of " + fields[1]);
    } else {
      return fail("unknown kind \"" + fields[0] + "\"");
    }
    if (row < 0) return fail("\"" + fields[1] + "\" is no key of its kind");
    int& at = table->cells[std::size_t(row)][std::size_t(cell)];
    const int good = table->ListNumber(fields[3]), bad = table->ListNumber(fields[4]);
    if (at >= 0 && (table != &day || at != (good << kListBits) + bad)) {
      return fail(table == &day ? "the month's stem changes the day's lists" : "a cell given twice");
    }
    at = (good << kListBits) + bad;
  }
  for (const Table* table : {&day, &gods, &hour}) {
    if (table->lists.size() > (1u << kListBits) || table->words.size() > 52 * 52) {
      return fail("more lists than a cell can name, or more words than two letters can");
    }
    for (const auto& row : table->cells) {
      for (const int cell : row) {
        if (cell < 0) return fail("the tables miss a cell");
      }
    }
  }
  std::string out = "// Generated at build time by velmora_compile_almanac_set from " + path + "; do not edit.\n";
  // The lengths of the long strings are asked for once as the module loads,
  // so that the engine has counted their characters before it is imaged.
  out += "define(" + Quoted(argv[2]) + ",[],function(){\"use strict\";var set={name:" + Quoted(argv[3]) +
         ",\nsource:" + Quoted(source) + ",\nday:" + day.Js() + ",\ngods:" + gods.Js() + ",\nhour:" + hour.Js() +
         "};\nset.counted=set.day.codes.length+set.gods.codes.length+set.hour.codes.length;return set;});\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}
