/*
 * Computes a keyed SipHash-1-3 of a key, with one compression round per 8-byte word and three
 * final rounds. The result is split into the values used by the table look-up: the high 32 bits
 * become g, the low 32 bits become f1, and the high half of a further mixed value becomes f2.
 */
#include "context/perfect_hash.h"

namespace tavik::context {
namespace {

// Callers pass only 13, 16, 17, 21 or 32, so the shift by 64 - b never reaches 64.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Builds the word byte by byte, so the result is little-endian whatever the host's byte order or
// the pointer's alignment.
std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::uint64_t siphash13(std::string_view data, std::uint64_t k0, std::uint64_t k1) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t full = data.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < full; i += 8) s.absorb(load_le64(bytes + i));
  // The last word holds the length mod 256 in its top byte and the 0–7 leftover bytes in its low
  // bytes. For "abc", full is 0 and last is 3<<56 | 'a' | 'b'<<8 | 'c'<<16.
  std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
  for (std::size_t i = full; i < data.size(); ++i)
    last |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - full));
  s.absorb(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// A multiply-xorshift mix of the whole hash, so f2 is not just a repeat of the bits already used
// for g and f1.
std::uint64_t finalize_mix(std::uint64_t x) {
  x ^= x >> 30; x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27; x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

KeyHashes hash_key(std::string_view key, std::uint64_t hashing_key) {
  const std::uint64_t h = siphash13(key, hashing_key, 0);
  return KeyHashes{static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
                   static_cast<std::uint32_t>(finalize_mix(h) >> 32)};
}

}  // namespace tavik::context
