// Embeds the page's build output.
//   tavik_asset_gen <dist-dir> <output.cpp> <output.bin> [brotli-quality]

#include <iostream>
#include <string>
#include <thread>

#include "asset_table_writer.h"
#include "brotli_compress.h"
#include "chd_builder.h"
#include "common/tool_io.h"
#include "dist_files.h"
#include "script_hash.h"

namespace {

// Compresses each file and hashes the scripts in parallel, then builds the perfect hash over all
// keys and writes the blob before the C++ source. Wrong usage returns 2; other failures are thrown
// for run_tool.
int generate(int argc, char** argv) {
  using namespace tavik::tools;
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: tavik_asset_gen <dist-dir> <output.cpp> <output.bin> [brotli-quality]\n";
    return 2;
  }
  // stoi throws on text that is not a number; the quality range is checked by brotli_compress.
  const int quality = argc == 5 ? std::stoi(argv[4]) : 11;
  const auto files = list_dist_files(argv[1]);

  std::vector<CompressedAsset> assets(files.size());
  std::vector<std::string> hashes(files.size());
  std::vector<std::string> errors(files.size());
  // The largest chunks dominate at high quality; compress them side by side.
  {
    // hardware_concurrency may report 0, hence at least one worker, and at most 8.
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      // Worker w takes indices w, w + workers, and so on, so each slot of the preallocated vectors
      // is written by one thread only; the jthreads join when the block ends.
      pool.emplace_back([&, w] {
        for (std::size_t i = w; i < files.size(); i += workers) {
          try {
            const auto bytes = read_bytes(files[i].path);
            assets[i] = {files[i].key, brotli_compress(bytes, quality)};
            if (is_script_key(files[i].key)) hashes[i] = script_hash(bytes);
          } catch (const std::exception& e) {
            // Errors are kept per file, because an exception escaping a thread would terminate the
            // program; after the join, the first error in file order is thrown.
            errors[i] = e.what();
          }
        }
      });
    }
  }
  for (const auto& error : errors)
    if (!error.empty()) throw ToolError(error);

  std::vector<std::string> keys;
  std::vector<std::string> script_hashes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    keys.push_back(files[i].key);
    // Script hashes stay in file order and cover only script files.
    if (!hashes[i].empty()) script_hashes.push_back(hashes[i]);
  }
  const std::filesystem::path blob_path = argv[3];
  const auto source = write_asset_table(assets, build_chd(keys), script_hashes, blob_path);
  write_bytes(blob_path, source.blob);
  write_text(argv[2], source.cpp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tavik::tools::run_tool("tavik_asset_gen", generate, argc, argv); }
