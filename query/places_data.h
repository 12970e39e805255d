#pragma once
// query/places.tsv as embedded at build time.

#include <string_view>

namespace velmora {

std::string_view PlacesData();

}  // namespace velmora
