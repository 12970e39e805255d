#pragma once
// The sets of programs that the almanac, the reverse lookup and the lists
// load, named here so that the engine images' generator lists the same ones. (An option
// query's set follows from its options: ProgramsOfQuery, query_action.h.)

#include <string_view>
#include <vector>

namespace velmora {

// The almanac's programs; with `wide`, also those of the years outside
// 1901-2050.
const std::vector<std::string_view>& AlmanacPrograms(bool wide);

// The reverse lookup's programs, with the whole range's solar terms.
const std::vector<std::string_view>& FindPrograms();

// The programs of the lists the front ends offer (script/lists.js).
const std::vector<std::string_view>& ListsPrograms();

}  // namespace velmora
