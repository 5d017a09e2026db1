#pragma once
// The top level of a JSON text without building its values: each member of an object or
// element of an array as written. A reader that wants a few members of a record takes
// those and skips the rest whatever they hold: every value is checked to be well-formed
// JSON, at any depth (no recursion) and with any escape (an unpaired surrogate included),
// its strings well-formed UTF-8, but none is built or copied.

#include <optional>
#include <string_view>
#include <vector>

namespace tavik {

struct JsonOutlineEntry {
  std::string_view key;    // an object member's key as written between its quotes; empty in an array
  std::string_view value;  // the value's text, without the whitespace around it
};

struct JsonOutline {
  enum class Kind { Object, Array, Scalar };
  Kind kind = Kind::Scalar;
  std::vector<JsonOutlineEntry> entries;  // in document order; none for a scalar
};

// Nothing when `text` is not exactly one well-formed JSON value, with only JSON whitespace
// (space, tab, line feed, carriage return) around it.
std::optional<JsonOutline> outline_json(std::string_view text);

// Whether `text` is one JSON number ("-0.5", "1e39", a 400-digit integer).
bool is_json_number(std::string_view text);

}  // namespace tavik
