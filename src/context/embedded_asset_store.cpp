/*
 * Looks up assets in the generated perfect-hash table. A key is hashed, the hash picks a
 * displacement pair, and the pair picks a single record slot. The record's stored key is then
 * compared, so keys that are not in the table are rejected. get decompresses on every call, and
 * keys lists the records in table order.
 */
#include "context/embedded_asset_store.h"

#include "context/brotli_decoder.h"

namespace tavik::context {

std::optional<std::span<const std::uint8_t>> EmbeddedAssetStore::compressed(std::string_view key) const {
  // Guards the modulo steps below against dividing by zero.
  if (table_.records.empty() || table_.displacements.empty()) return std::nullopt;
  const KeyHashes h = hash_key(key, table_.hashing_key);
  const Displacement d = table_.displacements[displacement_slot(h, table_.displacements.size())];
  const AssetRecord& record = table_.records[record_slot(h, d, table_.records.size())];
  // The probe always lands on some record, so an unknown key lands on another key's record and
  // must be refused here.
  if (record.key != key) return std::nullopt;
  // The check is written so that offset + size cannot overflow.
  if (record.offset > table_.blob.size() || record.size > table_.blob.size() - record.offset)
    return std::nullopt;
  return table_.blob.subspan(record.offset, record.size);
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetStore::get(std::string_view key) const {
  const auto stream = compressed(key);
  if (!stream) return std::nullopt;
  return brotli_decompress(*stream);
}

std::vector<std::string> EmbeddedAssetStore::keys() const {
  std::vector<std::string> out;
  out.reserve(table_.records.size());
  for (const auto& record : table_.records) out.emplace_back(record.key);
  return out;
}

std::vector<std::string> EmbeddedAssetStore::csp_hashes(std::string_view /*document_key*/) const {
  // The documents carry no inline scripts or styles, so every document gets the global list.
  return {table_.script_hashes.begin(), table_.script_hashes.end()};
}

}  // namespace tavik::context
