#pragma once
// The key-value store facility: store files in one directory, each a JSON object, opened
// once per name and shared by everyone who opens that name. Files are protected at rest
// with the keys of a KeyProtector; a file saved in the clear still loads. A file that
// cannot be read is never overwritten (see StoreFile).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "platform/store/key_ring.h"
#include "util/result.h"

namespace tavik::store {

// Secret Service through libsecret, falling back to a 0600 key file in `fallback_dir`.
// Stopping `quitting` gives up a Secret Service call at once: keys() then answers an error
// with ErrorCode::Cancelled, and the key file is neither made nor changed.
std::shared_ptr<KeyProtector> make_default_protector(const std::filesystem::path& fallback_dir,
                                                     std::stop_token quitting);

// Receives the lines the user should see about the store's files (on standard error by
// default). Never given a key or a stored value.
using StoreNotice = std::function<void(std::string_view)>;
StoreNotice standard_error_notice();

class StoreRegistry {
 public:
  StoreRegistry(std::filesystem::path directory, std::shared_ptr<KeyProtector> protector,
                StoreNotice notice = standard_error_notice());
  // `name` must be a plain file name that is not one of the program's own files (see
  // validate_store_name); the directory is created private when missing, and made
  // private when others may read it.
  Result<std::shared_ptr<platform::KeyValueStore>> open(std::string_view name);

 private:
  std::filesystem::path directory_;
  std::shared_ptr<KeyProtector> protector_;
  StoreNotice notice_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<platform::KeyValueStore>, std::less<>> open_;
};

}  // namespace tavik::store
