#include "platform/store/store_name.h"

#include <string>

namespace tavik::store {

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
  if (name == kKeyFileName)
    return make_error("Invalid store name \"" + shown + "\": the name is reserved");
  return {};
}

}  // namespace tavik::store
