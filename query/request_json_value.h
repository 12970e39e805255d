#pragma once
// The saved query's JSON form as a parsed value, for code that already holds
// one (the chart library's JSON Lines): the same rows as BirthToJson() and
// BirthFromJson().

#include <nlohmann/json.hpp>
#include <string>

#include "velmora/request_json.h"

namespace velmora {

// Why a JSON value is not a birth, naming the field, its key and the value.
struct BirthJsonRefusal {
  std::string reason;
};

nlohmann::ordered_json BirthJsonValue(const BirthEntry& birth);
// Throws BirthJsonRefusal.
BirthEntry BirthFromJsonValue(const nlohmann::ordered_json& object);

}  // namespace velmora
