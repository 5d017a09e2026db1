/*
 * Builds a JSON object mapping each listed setting name to its environment value, and skips names
 * that are unset.
 */
#include "lib/page_globals.h"

#include <cstdlib>
#include <string>

namespace tavik {

Json page_settings_from_environment() {
  Json settings = Json::object();
  for (const auto name : kPageSettingNames) {
    const std::string key(name);
    if (const char* value = std::getenv(key.c_str())) settings[key] = value;
  }
  return settings;
}

}  // namespace tavik
