// The facts' value: ToJson writes what a JSON library writes of the same
// data, and reading a value never fails.

#include "velmora/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora {
namespace {

using nlohmann::ordered_json;

TEST(Value, ToJsonWritesWhatAJsonLibraryWrites) {
  const std::string escapes = "quote\" backslash\\ slash/ \b\f\n\r\t \x01\x1f\x7f end";
  const Value value = Value::Members{
      {"年柱", Value::Members{{"stem", "乙"}, {"branch", "丑"}, {"text", "八字：乙丑　戊寅"}}},
      {"escapes", escapes},
      {"numbers", Value::List{0, -0.0, 7, -12, 1985, 4.75, -0.25, 0.1, 3.14159, 1e-4, 123456.789, 9007199254740992.0,
                              std::nan(""), std::numeric_limits<double>::infinity()}},
      {"truths", Value::List{true, false, nullptr}},
      {"empty", Value::Members{{"list", Value::List{}}, {"object", Value::Members{}}, {"text", ""}}},
      // Nested lists spelled out element by element: a braced list of one
      // list reads as a copy of it to some compilers.
      {"deep", Value::List{Value(Value::List{Value(Value::List{Value("子")})}), Value(Value::Members{{"\u3000", 1}})}},
  };
  const ordered_json same = {
      {"年柱", {{"stem", "乙"}, {"branch", "丑"}, {"text", "八字：乙丑　戊寅"}}},
      {"escapes", escapes},
      // Whole numbers as integers; NaN and infinities as null.
      {"numbers",
       {0, 0, 7, -12, 1985, 4.75, -0.25, 0.1, 3.14159, 1e-4, 123456.789, 9007199254740992LL, nullptr, nullptr}},
      {"truths", {true, false, nullptr}},
      {"empty", {{"list", ordered_json::array()}, {"object", ordered_json::object()}, {"text", ""}}},
      {"deep", ordered_json::array({ordered_json::array({ordered_json::array({"子"})}), {{"\u3000", 1}}})},
  };
  EXPECT_EQ(ToJson(value), same.dump());
  EXPECT_EQ(ordered_json::parse(ToJson(value)), same);
  for (const Value& alone :
       {Value(), Value(true), Value(2.5), Value("甲\n"), Value(Value::List{}), Value(Value::Members{})}) {
    EXPECT_EQ(ToJson(alone), ordered_json::parse(ToJson(alone)).dump());
  }
  EXPECT_EQ(ToJson(Value()), "null");
}

TEST(Value, ReadingWhatIsNotThereGivesTheEmptyValue) {
  Value facts;
  facts.Add("pillars", Value::Members{{"year", Value::Members{{"stem", "乙"}}}});
  facts.Add("count", 3.9);
  EXPECT_EQ(facts["pillars"]["year"]["stem"].Text(), "乙");
  EXPECT_TRUE(facts["pillars"]["month"]["stem"].IsNull());
  EXPECT_EQ(facts["count"].Int(), 3);
  EXPECT_EQ(facts["count"].Text(), "");
  EXPECT_EQ(facts["pillars"][0].size(), 0u);
  EXPECT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts.Take("count"), Value(3.9));
  EXPECT_TRUE(facts["count"].IsNull());
}

}  // namespace
}  // namespace velmora
