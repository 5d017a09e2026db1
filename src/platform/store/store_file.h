#pragma once
// One store file: a JSON object held in memory, loaded from disk when opened and on
// reload(), written atomically and sealed on save().

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/shell.h"
#include "platform/store/store_registry.h"

namespace tavik::store {

class StoreFile final : public platform::KeyValueStore {
 public:
  // Fails only when the file exists and cannot be read; content that cannot be
  // unsealed or parsed opens as an empty store (the file stays until the next save).
  static Result<std::shared_ptr<StoreFile>> open(std::filesystem::path path,
                                                 std::shared_ptr<KeyProtector> protector);

  StoreFile(std::filesystem::path path, std::shared_ptr<KeyProtector> protector, Json data);

  std::optional<Json> get(std::string_view key) const override;
  void set(const std::string& key, Json value) override;
  bool has(std::string_view key) const override;
  bool remove(std::string_view key) override;
  void clear() override;
  void reset() override;
  std::vector<std::string> keys() const override;
  std::vector<Json> values() const override;
  Json entries() const override;
  std::size_t length() const override;
  Result<void> reload() override;
  Result<void> save() override;

 private:
  static Result<Json> read_from_disk(const std::filesystem::path& path, KeyProtector& protector);

  const std::filesystem::path path_;
  const std::string file_name_;
  const std::shared_ptr<KeyProtector> protector_;
  mutable std::mutex data_mutex_;
  Json data_;
  // Saves of this file run one at a time; each writes the content as it is when its
  // turn comes, so the last save to finish holds the newest content.
  std::mutex save_mutex_;
};

}  // namespace tavik::store
