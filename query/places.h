#pragma once
// The built-in birthplaces (query/places.tsv, embedded at build time): their
// names, pinyin, other spellings and longitudes.

#include <string>
#include <string_view>
#include <vector>

#include "velmora/request.h"

namespace velmora {

struct Place {
  std::u16string name;                 // 乌鲁木齐
  std::string pinyin;                  // wulumuqi
  std::vector<std::string> spellings;  // urumqi: other spellings in use
  double longitude;                    // degrees, east positive
};

// Every place, in the file's order.
const std::vector<Place>& Places();

// The place named `name` (UTF-8), in Chinese, pinyin or another spelling in
// use; Chinese ignores spaces, Latin letters case, spaces, hyphens and
// apostrophes. Null if none.
const Place* FindPlace(std::string_view name);

// For an unknown name: up to `count` places that share it (a name that holds
// it or is held in it, or one a slip away: a Chinese character, or a Latin
// letter in four), first those whose Chinese name, pinyin or other spelling
// begins with it, then by nearness in spelling (edit distance), nearest
// first. None when no name is close.
std::vector<const Place*> NearestPlaces(std::string_view name, std::size_t count = 3);

// The birthplace a query takes for `place`: its longitude written with two
// decimals (as results show it) and its name.
Birthplace BirthplaceOf(const Place& place);

}  // namespace velmora
