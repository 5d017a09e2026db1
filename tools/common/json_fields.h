#pragma once
// Strict reading of one JSON object: each field has the expected type, and a field that
// nobody asked for is an error, so a misspelt key in the configuration stops the build.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/json.h"

namespace tavik::tools {

class JsonFields {
 public:
  // `where` names the object in messages ("application.json: app.windows[1]").
  JsonFields(const Json& object, std::string where);

  bool has(const std::string& key) const;
  const Json& raw(const std::string& key);  // must be present

  // Required fields.
  std::string string(const std::string& key);
  bool boolean(const std::string& key);
  double number(const std::string& key);
  std::vector<std::string> strings(const std::string& key);

  // Optional fields: absent or null -> nothing.
  std::optional<std::string> opt_string(const std::string& key);
  std::optional<bool> opt_boolean(const std::string& key);

  // Present and null, or absent: for settings this program does not support.
  void expect_null(const std::string& key);

  JsonFields object(const std::string& key);
  std::string path(const std::string& key) const { return where_ + "." + key; }
  const std::string& where() const { return where_; }

  // Throws when a field was never read.
  void finish() const;

 private:
  const Json& field(const std::string& key, bool (Json::*is)() const noexcept, const char* type);

  const Json& object_;
  std::string where_;
  std::set<std::string> read_;
};

}  // namespace tavik::tools
