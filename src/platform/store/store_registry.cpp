/*
 * Opens store files by name inside one directory and shares a single StoreFile per name among all
 * callers. open() checks the name before it takes the lock. It then answers an already open store
 * from open_, or makes the directory private and loads the file, remembering the store only when
 * the load succeeded.
 */
#include "platform/store/store_registry.h"

#include "platform/store/atomic_file.h"
#include "platform/store/store_file.h"
#include "platform/store/store_name.h"
#include "util/console.h"

namespace tavik::store {

StoreNotice standard_error_notice() {
  return [](std::string_view line) { print_stderr_line(line); };
}

StoreRegistry::StoreRegistry(std::filesystem::path directory, std::shared_ptr<KeyProtector> protector,
                             StoreNotice notice)
    : directory_(std::move(directory)), protector_(std::move(protector)), notice_(std::move(notice)) {}

Result<std::shared_ptr<platform::KeyValueStore>> StoreRegistry::open(std::string_view name) {
  if (auto valid = validate_store_name(name); !valid) return Error{valid.error()};
  std::lock_guard lock(mutex_);
  // The lookup takes a string_view because the map's std::less<> comparator is transparent.
  if (auto it = open_.find(name); it != open_.end()) return it->second;

  if (auto made = make_private_directory(directory_, notice_); !made)
    return Error{"Failed to open store " + std::string(name) + ": " + made.error()};
  auto file = StoreFile::open(directory_ / std::string(name), protector_, notice_);
  // The error code is kept, so a Cancelled key request stays recognisable to the caller.
  if (!file) return Error{"Failed to open store " + std::string(name) + ": " + file.error(), file.error_code()};
  std::shared_ptr<platform::KeyValueStore> store = std::move(file).value();
  open_.emplace(std::string(name), store);
  return store;
}

}  // namespace tavik::store
