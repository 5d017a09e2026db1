#pragma once
// What the bytes of a store file hold: a JSON object, in the clear or sealed.

#include <string_view>

#include "platform/store/key_ring.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::store {

// The store held by `raw`, or why it holds none. Bytes in the clear are read as they stand;
// sealed bytes need `ring` (none at hand fails them) and open with the first of its keys
// that fits. `sealed_as` is the name the file was sealed under.
Result<Json> read_store_content(std::string_view raw, std::string_view sealed_as, const KeyRing* ring);

}  // namespace tavik::store
