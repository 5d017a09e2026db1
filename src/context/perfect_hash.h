#pragma once
// Keyed hashing for the compress-hash-displace tables that the build generates. The
// generator and the run-time look-up must agree bit for bit, so both use these functions.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavik::context {

struct KeyHashes {
  std::uint32_t g;   // picks the displacement pair
  std::uint32_t f1;  // scaled by the first displacement
  std::uint32_t f2;  // added as is
};

// SipHash-1-3 of `key` under the table's 64-bit hashing key, split into three parts.
KeyHashes hash_key(std::string_view key, std::uint64_t hashing_key);

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

inline std::size_t displacement_slot(const KeyHashes& h, std::size_t displacement_count) {
  return h.g % displacement_count;
}

inline std::size_t record_slot(const KeyHashes& h, Displacement d, std::size_t record_count) {
  // Wrapping 32-bit arithmetic on purpose: the generator searched with the same formula.
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
  return mixed % record_count;
}

}  // namespace tavik::context
