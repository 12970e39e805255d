#pragma once
// The decade tables of lunar month codes, read back from the embedded query
// script template, for the checks that compare the calendar with its tables.

#include <vector>

namespace velmora {

// The numbers of `m0` … `m14` in order: 120 month codes (twelve per lunar
// year, from the year beginning in 1901) and the closing count. A table that
// cannot be read comes back empty.
std::vector<std::vector<int>> ReadMonthTables();

}  // namespace velmora
