#pragma once
// Emits the asset table source. The compressed streams are not written into the C++
// source: they go into one blob file that the source pulls in with the assembler's
// .incbin, which keeps a multi-megabyte page quick to compile.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chd_builder.h"

namespace tavik::tools {

struct CompressedAsset {
  std::string key;
  std::vector<std::uint8_t> compressed;
};

struct AssetTableSource {
  std::string cpp;                 // the C++ source
  std::vector<std::uint8_t> blob;  // every stream, in slot order
};

// `blob_path` is where the caller writes `blob`; the source names it in .incbin.
AssetTableSource write_asset_table(const std::vector<CompressedAsset>& assets, const ChdTable& chd,
                                   const std::vector<std::string>& script_hashes,
                                   const std::filesystem::path& blob_path);

}  // namespace tavik::tools
