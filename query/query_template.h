#pragma once
// The query script template: the calendar tables and the function inq(),
// as UTF-8 text whose lines are joined by CR LF. Embedded at build time from
// script/query.js.

#include <string_view>

namespace velmora {

std::string_view QueryTemplate();

}  // namespace velmora
