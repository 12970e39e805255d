#pragma once
// What makes a chart record valid, and the times the store writes.

#include <optional>
#include <string>
#include <string_view>

#include "velmora/chart_store.h"

namespace velmora::store {

// Why `chart` cannot be stored, or nothing when it can. The id, times and
// pillars are not checked here.
std::optional<std::string> InvalidReason(const SavedChart& chart);

// "YYYY-MM-DDTHH:MM:SSZ" with plausible fields.
bool IsTimestamp(std::string_view text);
inline bool IsTimestamp(const std::optional<std::string>& text) { return text && IsTimestamp(std::string_view(*text)); }
std::string NowUtc();

}  // namespace velmora::store
