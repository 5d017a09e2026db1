#include "platform/store/store_content.h"

#include <optional>
#include <string>

#include "platform/store/sealed_envelope.h"
#include "platform/store/wiped_string.h"
#include "util/json_read.h"

namespace tavik::store {
namespace {

// A store's content is an object; anything else, one nested beyond reason included, is
// damaged.
std::optional<Json> parse_object(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

Result<Json> read_store_content(std::string_view raw, std::string_view sealed_as, const KeyRing* ring) {
  if (!is_sealed(raw)) {  // a file saved in the clear
    if (auto parsed = parse_object(raw)) return std::move(*parsed);
    return make_error("its content is not a JSON object");
  }
  if (ring == nullptr) return make_error("no key is at hand");
  for (const std::string& key : ring->keys()) {
    auto plain = unseal(key, raw, sealed_as);
    if (!plain) continue;
    const WipedString text(std::move(plain).value());
    if (auto parsed = parse_object(text.view())) return std::move(*parsed);
    return make_error("its sealed content is not a JSON object");
  }
  return make_error("no key the program holds opens it");
}

}  // namespace tavik::store
