#pragma once
// When an older sealing key may go: once no file in the data folder is sealed with it.

#include <filesystem>

#include "platform/store/key_ring.h"

namespace tavik::store {

// Run after a save sealed with the ring's sealing key: each older key of `ring` that
// opens no sealed file in `directory` is retired with `protector`. A file or a listing
// that cannot be read keeps every key, as it may be sealed with any of them.
void retire_unused_keys(const std::filesystem::path& directory, const KeyRing& ring, KeyProtector& protector);

}  // namespace tavik::store
