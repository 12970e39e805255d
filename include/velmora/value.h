#pragma once
// A value as the calendar gives it: null, a truth value, a number, a text
// (UTF-8), a list, or an object whose members keep the calendar's order. The
// facts of a query are one such value; docs/json.md describes its members,
// which are the keys of velmora-query --json.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class Value {
 public:
  using List = std::vector<Value>;
  using Members = std::vector<std::pair<std::string, Value>>;

  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool truth) : data_(truth) {}
  Value(double number) : data_(number) {}
  Value(int number) : data_(double(number)) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(List list) : data_(std::move(list)) {}
  Value(Members members) : data_(std::move(members)) {}

  bool IsNull() const { return data_.index() == 0; }
  bool IsBool() const { return data_.index() == 1; }
  bool IsNumber() const { return data_.index() == 2; }
  bool IsText() const { return data_.index() == 3; }
  bool IsList() const { return data_.index() == 4; }
  bool IsObject() const { return data_.index() == 5; }

  // The value as that kind, or the kind's empty value (false, 0, "", none)
  // when it is another kind: reading a member that is not there is no error.
  bool Bool() const;
  double Number() const;
  int Int() const;  // the number, rounded toward zero
  const std::string& Text() const;
  const List& Items() const;
  const Members& Fields() const;

  // A member of an object, or an element of a list; null when there is none.
  const Value& operator[](std::string_view key) const;
  const Value& operator[](std::size_t index) const;
  const Value& operator[](int index) const { return (*this)[std::size_t(index)]; }
  // The number of elements or members; 0 for anything else.
  std::size_t size() const;

  // Moves a member's value out, leaving null in its place.
  Value Take(std::string_view key);

  // Building: adds a member (to an object, which a null value becomes) or an
  // element (to a list, likewise), and returns it.
  Value& Add(std::string key, Value value);
  Value& Append(Value value);

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, bool, double, std::string, List, Members> data_;
};

// The value as JSON on one line: members in their order, texts as UTF-8
// with only the characters JSON requires escaped, whole numbers without a
// decimal point, NaN and infinities as null.
std::string ToJson(const Value& value);
void AppendJson(const Value& value, std::string& out);

}  // namespace velmora
