/*
 * Builds the compress-hash-displace table. Keys are hashed with a hashing key into buckets of
 * about five. Buckets are placed largest first, each by searching a displacement pair that sends
 * every one of its keys to a slot that is free and distinct. When any bucket cannot be placed, the
 * whole attempt restarts with the next hashing key from a splitmix sequence. Hashing, bucket
 * choice and slot choice use the functions of context/perfect_hash.h, so a reader must use those
 * same functions to find a key's slot. The seed is fixed, so the same keys always give the same
 * table.
 */
#include "chd_builder.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "common/tool_io.h"

namespace tavik::tools {
namespace {

constexpr std::size_t kKeysPerBucket = 5;
constexpr int kMaxAttempts = 64;

// One splitmix64 step: it advances state and returns a mixed 64-bit value, so successive calls
// give successive hashing keys.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// One attempt with one hashing key; false when some bucket finds no free displacement.
bool try_build(const std::vector<std::string>& keys, std::uint64_t hashing_key, ChdTable& table) {
  const std::size_t n = keys.size();
  // A ceiling division: 12 keys give 3 buckets, and 10 give 2.
  const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;
  std::vector<context::KeyHashes> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) hashes.push_back(context::hash_key(key, hashing_key));

  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[context::displacement_slot(hashes[i], bucket_count)].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Larger buckets are harder to fit, so they go first; the stable sort keeps ties in bucket order
  // so that the result stays deterministic.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  table.hashing_key = hashing_key;
  // The same table object is reused across attempts, so every field is reset here.
  table.displacements.assign(bucket_count, {0, 0});
  // There are as many slots as keys, so a successful build fills every slot exactly once.
  table.slot_to_key.assign(n, kFree);
  std::vector<std::size_t> slots;
  for (const std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    // At most n × n displacement pairs are tried for each bucket.
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        for (const std::size_t k : members) {
          const std::size_t slot = context::record_slot(hashes[k], {d1, d2}, n);
          if (table.slot_to_key[slot] != kFree || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members.size()) continue;
        for (std::size_t i = 0; i < members.size(); ++i) table.slot_to_key[slots[i]] = members[i];
        table.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

ChdTable build_chd(const std::vector<std::string>& keys) {
  std::set<std::string> unique(keys.begin(), keys.end());
  // Duplicate keys would always share a slot, so no attempt could succeed.
  if (unique.size() != keys.size()) throw ToolError("duplicate asset keys");
  ChdTable table;
  // No keys yield the default table: hashing key 0 and empty vectors.
  if (keys.empty()) return table;
  std::uint64_t seed = 0x7461766b61737365ULL;  // fixed: the same page gives the same table
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
    if (try_build(keys, splitmix(seed), table)) return table;
  throw ToolError("no perfect hash found for the asset keys");
}

}  // namespace tavik::tools
