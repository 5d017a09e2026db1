#pragma once
// The shape of the generated asset table: records found by a compress-hash-displace
// probe, each pointing at its Brotli stream inside one read-only blob.

#include <cstdint>
#include <span>
#include <string_view>

#include "context/perfect_hash.h"

namespace tavik::context {

struct AssetRecord {
  std::string_view key;     // "/assets/index-xyz.js"
  std::uint32_t offset;     // into AssetTable::blob
  std::uint32_t size;       // compressed length
};

struct AssetTable {
  std::uint64_t hashing_key = 0;
  std::span<const Displacement> displacements;
  std::span<const AssetRecord> records;  // in hash order
  std::span<const std::uint8_t> blob;
  std::span<const std::string_view> script_hashes;  // "'sha256-...'"
};

}  // namespace tavik::context
