#pragma once
// One store file: a JSON object held in memory, loaded from disk when opened and on
// reload(), written atomically and sealed on save().
//
// A file is opened with whichever key of the ring sealed it, and sealed with the ring's
// sealing key at the next save. A file whose content could not be read (a damaged file, or
// one that no key at hand opens, as when the keyring is away) opens empty and is never
// overwritten: the next save first keeps it as "<name>.unreadable-<time>", so a user is not
// held at sign-in by a file only an absent keyring opens. Once a save is on disk, the copies
// it replaces go (see kept_copies.h). Keys given up by quitting (ErrorCode::Cancelled) fail
// the open, reload or save and change nothing, in memory or on disk.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "platform/store/store_registry.h"

namespace tavik::store {

class StoreFile final : public platform::KeyValueStore {
 public:
  // Fails only when the path is not a plain file or cannot be read; content that cannot
  // be unsealed or parsed opens as an empty store, and the notice says what becomes of it.
  static Result<std::shared_ptr<StoreFile>> open(std::filesystem::path path, std::shared_ptr<KeyProtector> protector,
                                                 StoreNotice notice);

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

  // What a load found on disk.
  struct Loaded {
    Json data = Json::object();
    // Why the content on disk could not be read; nothing when it was (or no file exists).
    std::optional<std::string> unreadable;
  };

  StoreFile(std::filesystem::path path, std::shared_ptr<KeyProtector> protector, StoreNotice notice);

 private:
  Result<Loaded> load() const;
  void tell(const Loaded& loaded) const;
  // Tells what the load found, then holds its content.
  void adopt(Loaded loaded);
  // Keeps the unreadable file on disk aside before it is replaced.
  Result<void> keep_unreadable_file();
  // After a save: the kept copies of this store that the new record replaces go.
  void remove_copies_replaced_by(const KeyRing& ring) const;

  const std::filesystem::path path_;
  const std::string file_name_;
  const std::shared_ptr<KeyProtector> protector_;
  const StoreNotice notice_;
  mutable std::mutex data_mutex_;
  Json data_ = Json::object();
  std::optional<std::string> unreadable_;  // guarded by data_mutex_, as data_
  // Saves of this file run one at a time; each writes the content as it is when its
  // turn comes, so the last save to finish holds the newest content.
  std::mutex save_mutex_;
};

}  // namespace tavik::store
