#pragma once
// How deep a JSON text nests, found without parsing it: a value nested
// without bound would exhaust the stack of the code that copies or walks it.

#include <string_view>

namespace velmora::store {

// Whether `json` opens more than `limit` arrays and objects inside one
// another. Brackets inside strings do not count; the text need not be valid.
bool NestsDeeperThan(std::string_view json, int limit);

}  // namespace velmora::store
