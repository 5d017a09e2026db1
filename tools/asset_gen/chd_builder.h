#pragma once
// Builds a compress-hash-displace perfect hash over a set of keys: a hashing key, one
// displacement pair per bucket, and the slot of every key.

#include <cstdint>
#include <string>
#include <vector>

#include "context/perfect_hash.h"

namespace tavik::tools {

struct ChdTable {
  std::uint64_t hashing_key = 0;
  std::vector<context::Displacement> displacements;
  std::vector<std::size_t> slot_to_key;  // slot -> index into the input keys
};

// Deterministic for the same keys. Throws on duplicate keys.
ChdTable build_chd(const std::vector<std::string>& keys);

}  // namespace tavik::tools
