#pragma once
// The asset store over a generated table: exact-key look-up, decompressing on every call.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/application_context.h"
#include "context/asset_table.h"

namespace tavik::context {

class EmbeddedAssetStore final : public AssetStore {
 public:
  explicit EmbeddedAssetStore(AssetTable table) : table_(table) {}

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  std::vector<std::string> csp_hashes(std::string_view document_key) const override;

  // The compressed stream of the record with exactly this key.
  std::optional<std::span<const std::uint8_t>> compressed(std::string_view key) const;

 private:
  AssetTable table_;
};

}  // namespace tavik::context
