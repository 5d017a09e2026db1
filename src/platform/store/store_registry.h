#pragma once
// The key-value store facility: store files in one directory, each a JSON object, opened
// once per name and shared by everyone who opens that name. Files are protected at rest
// through a KeyProtector; a file saved in the clear still loads.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::store {

// Supplies the 256-bit key that seals store files (Secret Service, or a 0600 key file).
class KeyProtector {
 public:
  virtual ~KeyProtector() = default;
  virtual Result<std::string> key() = 0;  // 32 raw bytes
};

// Secret Service through libsecret, falling back to a 0600 key file in `fallback_dir`.
std::shared_ptr<KeyProtector> make_default_protector(const std::filesystem::path& fallback_dir);

class StoreRegistry {
 public:
  StoreRegistry(std::filesystem::path directory, std::shared_ptr<KeyProtector> protector);
  // `name` must be a plain file name (no separators, not "." or ".."); the directory is
  // created when missing.
  Result<std::shared_ptr<platform::KeyValueStore>> open(std::string_view name);

 private:
  std::filesystem::path directory_;
  std::shared_ptr<KeyProtector> protector_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<platform::KeyValueStore>, std::less<>> open_;
};

}  // namespace tavik::store
