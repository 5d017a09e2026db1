#include "platform/store/store_name.h"

#include <array>
#include <string>

namespace tavik::store {
namespace {

// The other files and folders the program keeps in the data folder: the settings file and
// the web views' storage.
constexpr std::array<std::string_view, 3> kReservedNames = {kKeyFileName, "settings.json", "webview"};

bool is_own_file_name(std::string_view name) {
  for (std::string_view reserved : kReservedNames)
    if (name == reserved) return true;
  // The temporary file of an atomic write is "." + the target's name + ".tmp-" + six characters.
  if (name.starts_with('.') && name.find(".tmp-") != std::string_view::npos) return true;
  return name.find(kUnreadableMark) != std::string_view::npos;
}

}  // namespace

Result<void> validate_store_name(std::string_view name) {
  const std::string shown(name);
  if (name.empty()) return make_error("Invalid store name: the name is empty");
  if (name.size() > 255) return make_error("Invalid store name: the name is longer than 255 bytes");
  if (name == "." || name == "..")
    return make_error("Invalid store name \"" + shown + "\": it must be a plain file name");
  for (char c : name) {
    if (c == '/' || c == '\\')
      return make_error("Invalid store name \"" + shown + "\": it must be a plain file name, not a path");
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return make_error("Invalid store name: it contains a control character");
  }
  if (is_own_file_name(name))
    return make_error("Invalid store name \"" + shown + "\": the program keeps its own file there");
  return {};
}

}  // namespace tavik::store
