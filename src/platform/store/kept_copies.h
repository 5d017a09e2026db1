#pragma once
// The copies of a store file kept aside, under "<name>.unreadable-<time>", because a save
// was about to replace content that could not be read. Each holds an older record of its
// store, sealed as the store itself was.

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/store/key_ring.h"

namespace tavik::store {

// How many copies of one store stay that no key at hand reads. A desktop whose keyring
// runs in some sessions only would otherwise gain one at every switch.
inline constexpr std::size_t kUnreadableCopiesKept = 3;

// The name a file in the data folder was sealed under: a kept copy's store, else its own.
std::string_view sealed_name(std::string_view file_name);

// Run once a newer record of the store `store_name` is safely on disk: removes its kept
// copies that `ring` reads (the record just written replaces them), then all but the
// newest `keep` of the rest. Answers what was removed. A folder that cannot be listed to
// its end removes no copy for the count, and a copy that cannot be read counts as
// unreadable.
std::vector<std::filesystem::path> remove_replaced_copies(const std::filesystem::path& directory,
                                                          std::string_view store_name, const KeyRing& ring,
                                                          std::size_t keep = kUnreadableCopiesKept);

}  // namespace tavik::store
