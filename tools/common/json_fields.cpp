/*
 * JsonFields wraps one JSON object, type-checks each field as it is read and records its key in
 * read_, so that finish() can reject any key that was never read. Required accessors go through
 * raw(), which throws on a missing key. Optional accessors and expect_null mark the key as read
 * even when it is absent or null. object() gives a nested object its own reader with a dotted
 * path, and that reader needs its own finish() call.
 */
#include "common/json_fields.h"

#include "common/tool_io.h"

namespace tavik::tools {

// Only a reference is kept, so the Json must outlive this reader.
JsonFields::JsonFields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
  if (!object_.is_object()) throw ToolError(where_ + ": expected an object");
}

bool JsonFields::has(const std::string& key) const { return object_.contains(key); }

const Json& JsonFields::raw(const std::string& key) {
  if (!object_.contains(key)) throw ToolError(path(key) + ": missing");
  read_.insert(key);
  return object_.at(key);
}

// `is` is a pointer to a Json type predicate such as is_string; raw() has already marked the key
// as read and thrown if it is missing.
const Json& JsonFields::field(const std::string& key, bool (Json::*is)() const noexcept, const char* type) {
  const Json& value = raw(key);
  if (!(value.*is)()) throw ToolError(path(key) + ": expected " + type);
  return value;
}

std::string JsonFields::string(const std::string& key) {
  return field(key, &Json::is_string, "a string").get<std::string>();
}

bool JsonFields::boolean(const std::string& key) { return field(key, &Json::is_boolean, "true or false").get<bool>(); }

double JsonFields::number(const std::string& key) { return field(key, &Json::is_number, "a number").get<double>(); }

std::vector<std::string> JsonFields::strings(const std::string& key) {
  const Json& array = field(key, &Json::is_array, "an array of strings");
  std::vector<std::string> out;
  for (const auto& item : array) {
    // A single non-string element fails the whole field.
    if (!item.is_string()) throw ToolError(path(key) + ": expected an array of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> JsonFields::opt_string(const std::string& key) {
  // Null counts as absent, so {"theme": null} gives nullopt; the key is still marked as read so
  // that finish() accepts it.
  if (!has(key) || object_.at(key).is_null()) {
    read_.insert(key);
    return std::nullopt;
  }
  return string(key);
}

std::optional<bool> JsonFields::opt_boolean(const std::string& key) {
  if (!has(key) || object_.at(key).is_null()) {
    read_.insert(key);
    return std::nullopt;
  }
  return boolean(key);
}

void JsonFields::expect_null(const std::string& key) {
  // Marking the key first means finish() never reports it, whether it is absent, null or rejected
  // just below.
  read_.insert(key);
  if (has(key) && !object_.at(key).is_null()) throw ToolError(path(key) + ": not supported; leave it null");
}

JsonFields JsonFields::object(const std::string& key) {
  return JsonFields(field(key, &Json::is_object, "an object"), path(key));
}

void JsonFields::finish() const {
  // The error names the first unread key in the object's iteration order.
  for (const auto& [key, value] : object_.items())
    if (!read_.count(key)) throw ToolError(path(key) + ": unknown field");
}

}  // namespace tavik::tools
