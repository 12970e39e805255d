#include "query/places.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "query/places_data.h"
#include "query/text_codec.h"

namespace velmora {
namespace {

// Pinyin as the file writes it: lower case, without separators.
std::string FoldPinyin(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '\'') continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

std::vector<Place> ReadPlaces() {
  std::vector<Place> places;
  std::istringstream lines{std::string(PlacesData())};
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, pinyin, longitude, others;
    std::getline(fields, name, '\t');
    std::getline(fields, pinyin, '\t');
    std::getline(fields, longitude, '\t');
    std::getline(fields, others, '\t');
    std::vector<std::string> spellings;
    std::istringstream other_fields(others);
    for (std::string spelling; std::getline(other_fields, spelling, ',');) spellings.push_back(FoldPinyin(spelling));
    places.push_back({Utf8ToUtf16(name), pinyin, std::move(spellings), std::stod(longitude)});
  }
  return places;
}

template <class Text>
std::size_t EditDistance(const Text& a, const Text& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A Chinese name as typed, without the spaces (ASCII, tabs, ideographic)
// that a name may be typed with: 北京 for "北京 " and "北 京".
std::u16string FoldChinese(std::string_view text) {
  std::u16string folded;
  for (char16_t c : Utf8ToUtf16(text)) {
    if (c != u' ' && c != u'\t' && c != u'\u3000') folded += c;
  }
  return folded;
}

}  // namespace

const std::vector<Place>& Places() {
  static const std::vector<Place> places = ReadPlaces();
  return places;
}

const Place* FindPlace(std::string_view name) {
  const std::u16string chinese = FoldChinese(name);
  const std::string pinyin = FoldPinyin(name);
  for (const Place& place : Places()) {
    if (place.name == chinese || place.pinyin == pinyin ||
        std::find(place.spellings.begin(), place.spellings.end(), pinyin) != place.spellings.end()) {
      return &place;
    }
  }
  return nullptr;
}

std::vector<const Place*> NearestPlaces(std::string_view name, std::size_t count) {
  const std::u16string chinese = FoldChinese(name);
  const std::string pinyin = FoldPinyin(name);
  // A name begun but not finished (乌鲁, huhe) is nearer than the edit
  // distance says: such names come first, then the rest by distance.
  const auto begins = [](const auto& whole, const auto& start) { return !start.empty() && whole.starts_with(start); };
  // Only names that share the text typed: one holding it or held in it
  // (乌鲁, 北京市), or a slip of the pen or keyboard away (哈尔冰, urmqi):
  // one letter in four in Latin letters; one character in Chinese, never
  // the first, as a city is told by its first characters and many share a
  // last one (苏州 is not 杭州, 广洲 is 广州).
  const bool latin = std::all_of(chinese.begin(), chinese.end(), [](char16_t c) { return c < 0x80; });
  const std::size_t slips = latin ? std::max<std::size_t>(1, pinyin.size() / 4) : 1;
  const auto shares = [&](const auto& whole, const auto& typed, std::size_t distance) {
    const bool slip = distance <= slips && (latin || (!whole.empty() && !typed.empty() && whole[0] == typed[0]));
    return typed.size() >= (latin ? 2u : 1u) &&
           (whole.find(typed) != whole.npos || typed.find(whole) != typed.npos || slip);
  };
  struct Ranked {
    bool begins_with_typed;
    std::size_t distance;
    const Place* place;
  };
  std::vector<Ranked> ranked;
  for (const Place& place : Places()) {
    const std::size_t by_name = EditDistance(chinese, place.name), by_pinyin = EditDistance(pinyin, place.pinyin);
    std::size_t distance = std::min(by_name, by_pinyin);
    bool prefix = begins(place.name, chinese) || begins(place.pinyin, pinyin);
    bool near = latin ? shares(place.pinyin, pinyin, by_pinyin) : shares(place.name, chinese, by_name);
    for (const std::string& spelling : place.spellings) {
      const std::size_t by_spelling = EditDistance(pinyin, spelling);
      distance = std::min(distance, by_spelling);
      prefix = prefix || begins(spelling, pinyin);
      near = near || (latin && shares(spelling, pinyin, by_spelling));
    }
    if (near) ranked.push_back({prefix, distance, &place});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.begins_with_typed != b.begins_with_typed) return a.begins_with_typed;
    return a.distance < b.distance;
  });
  std::vector<const Place*> nearest;
  for (std::size_t i = 0; i < ranked.size() && i < count; ++i) nearest.push_back(ranked[i].place);
  return nearest;
}

Birthplace BirthplaceOf(const Place& place) {
  // Written without the locale, whose decimal point may be a comma.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, place.longitude, std::chars_format::fixed, 2).ptr;
  const std::u16string written = Utf8ToUtf16(std::string_view(digits, std::size_t(end - digits)));
  return {ReadLongitude(written).value_or(Longitude{place.longitude, written}), place.name};
}

}  // namespace velmora
