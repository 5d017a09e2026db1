/*
 * Holds one store file's JSON object in memory under data_mutex_. load() and adopt() fill it when
 * the store is opened or reloaded, and save() writes it sealed. load() checks that the path is a
 * plain file and reads it, asks the protector for keys only when the bytes are sealed, and turns
 * content that cannot be read into an empty object with the reason kept in unreadable_. save()
 * runs one at a time under save_mutex_. It snapshots the content and that flag, seals them, sets
 * an unreadable file aside before the atomic write, and then clears the flag, removes replaced
 * copies and may retire keys.
 */
#include "platform/store/store_file.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/store/atomic_file.h"
#include "platform/store/kept_copies.h"
#include "platform/store/key_retirement.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/store_content.h"
#include "platform/store/store_name.h"
#include "platform/store/wiped_string.h"
#include "util/os_error.h"

namespace tavik::store {
namespace {

// A symbolic link, a folder or a pipe under a store's name is no store file.
Result<void> check_plain_file(const std::filesystem::path& path) {
  // lstat judges a symbolic link as the link itself, not its target. ENOENT passes because a
  // missing file loads as an empty store.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return Error{"Failed to inspect " + path.string() + ": " + os_error_text(errno), ErrorCode::General, errno};
  }
  if (!S_ISREG(info.st_mode)) return make_error(path.string() + " is not a plain file");
  return {};
}

// Gives the time suffix of a set-aside file name: year, month, day, "T", hour, minute, second,
// "Z". If gmtime_r or strftime fails, the raw count of seconds is used, so a name is still made.
std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc {};
  char text[32] = {};
  if (::gmtime_r(&now, &utc) == nullptr || std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc) == 0)
    return std::to_string(now);
  return text;
}

}  // namespace

// file_name_ reads path_ after the move; this works because path_ is declared, and so initialized,
// first.
StoreFile::StoreFile(std::filesystem::path path, std::shared_ptr<KeyProtector> protector, StoreNotice notice)
    : path_(std::move(path)),
      file_name_(path_.filename().string()),
      protector_(std::move(protector)),
      notice_(std::move(notice)) {}

Result<std::shared_ptr<StoreFile>> StoreFile::open(std::filesystem::path path,
                                                   std::shared_ptr<KeyProtector> protector, StoreNotice notice) {
  // The file is loaded before anyone else holds the pointer. A failing load returns its error, so
  // no half-built StoreFile escapes.
  auto file = std::make_shared<StoreFile>(std::move(path), std::move(protector), std::move(notice));
  auto loaded = file->load();
  if (!loaded) return loaded.failure();
  file->adopt(std::move(loaded).value());
  return file;
}

Result<StoreFile::Loaded> StoreFile::load() const {
  if (auto plain_file = check_plain_file(path_); !plain_file) return plain_file.failure();
  auto contents = read_file_if_exists(path_);
  if (!contents) return Error{contents.error()};
  Loaded loaded;
  // No file on disk gives an empty object with no unreadable reason, so the first save sets
  // nothing aside.
  if (!contents->has_value()) return loaded;
  const std::string& raw = **contents;
  std::optional<KeyRing> ring;
  std::string no_ring;
  if (is_sealed(raw)) {
    // Keys are asked for only for sealed bytes, so a file in the clear loads even when no keeper
    // answers.
    auto keys = protector_->keys();
    // Quitting gave up the keys: the file's state is not known, so nothing is loaded.
    if (!keys && keys.error_code() == ErrorCode::Cancelled) return keys.failure();
    // Key failures other than Cancelled do not fail the load: read_store_content gets a null ring
    // and reports that no key is at hand, and the keeper's own reason is added to it.
    if (keys) {
      ring.emplace(std::move(keys).value());
    } else {
      no_ring = keys.error();
    }
  }
  auto content = read_store_content(raw, file_name_, ring ? &*ring : nullptr);
  if (content) {
    loaded.data = std::move(content).value();
    return loaded;
  }
  loaded.unreadable = content.error();
  // Say which keeper did not answer: the file may open once it does.
  if (!no_ring.empty()) loaded.unreadable->append(": " + no_ring);
  if (ring && !ring->complete()) loaded.unreadable->append(" (" + ring->missing() + ")");
  return loaded;
}

// Speaks only for an unreadable load and only when a notice callback was given.
void StoreFile::tell(const Loaded& loaded) const {
  if (!loaded.unreadable || !notice_) return;
  notice_("Store " + file_name_ + " cannot be read: " + *loaded.unreadable +
          "; it opens empty, and its next save keeps the file as " + file_name_ + std::string(kUnreadableMark) +
          "<time>");
}

// Returns a copy taken under the lock, so the caller holds nothing that another thread may change.
std::optional<Json> StoreFile::get(std::string_view key) const {
  std::lock_guard lock(data_mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return *it;
}

void StoreFile::set(const std::string& key, Json value) {
  std::lock_guard lock(data_mutex_);
  data_[key] = std::move(value);
}

bool StoreFile::has(std::string_view key) const {
  std::lock_guard lock(data_mutex_);
  return data_.contains(key);
}

bool StoreFile::remove(std::string_view key) {
  std::lock_guard lock(data_mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return false;
  data_.erase(it);
  return true;
}

void StoreFile::clear() {
  std::lock_guard lock(data_mutex_);
  // unreadable_ is left as it is, so a cleared store whose file was unreadable still sets that
  // file aside at its next save.
  data_ = Json::object();
}

// This facility keeps no default values, so a reset empties the store.
void StoreFile::reset() { clear(); }

std::vector<std::string> StoreFile::keys() const {
  std::lock_guard lock(data_mutex_);
  std::vector<std::string> out;
  out.reserve(data_.size());
  for (const auto& item : data_.items()) out.push_back(item.key());
  return out;
}

std::vector<Json> StoreFile::values() const {
  std::lock_guard lock(data_mutex_);
  std::vector<Json> out;
  out.reserve(data_.size());
  for (const auto& item : data_.items()) out.push_back(item.value());
  return out;
}

Json StoreFile::entries() const {
  std::lock_guard lock(data_mutex_);
  return data_;
}

std::size_t StoreFile::length() const {
  std::lock_guard lock(data_mutex_);
  return data_.size();
}

// adopt runs only after a successful load, so a failed reload leaves memory untouched; the error
// code, Cancelled included, is passed on.
Result<void> StoreFile::reload() {
  auto loaded = load();
  if (!loaded) return Error{"Failed to reload store " + file_name_ + ": " + loaded.error(), loaded.error_code()};
  adopt(std::move(loaded).value());
  return {};
}

// tell runs before the lock is taken, so the notice callback never runs with data_mutex_ held.
void StoreFile::adopt(Loaded loaded) {
  tell(loaded);
  std::lock_guard lock(data_mutex_);
  data_ = std::move(loaded.data);
  unreadable_ = std::move(loaded.unreadable);
}

Result<void> StoreFile::keep_unreadable_file() {
  auto kept = keep_aside(path_, std::string(kUnreadableMark) + utc_stamp());
  if (!kept) {
    if (kept.failure().os_error == ENOENT) return {};  // gone meanwhile: nothing to keep
    return kept.failure();
  }
  if (notice_) notice_("Store " + file_name_ + " could not be read; the file is kept as " + kept->string());
  return {};
}

void StoreFile::remove_copies_replaced_by(const KeyRing& ring) const {
  for (const auto& removed : remove_replaced_copies(path_.parent_path(), file_name_, ring))
    if (notice_) notice_("Store " + file_name_ + " was saved; the older copy " + removed.string() + " is removed");
}

Result<void> StoreFile::save() {
  std::lock_guard save_lock(save_mutex_);
  std::optional<WipedString> text;
  bool unreadable = false;
  {
    std::lock_guard lock(data_mutex_);
    // Compact output; the replace handler puts a replacement character in place of invalid UTF-8
    // instead of throwing. The text is wiped when it leaves scope.
    text.emplace(data_.dump(-1, ' ', false, Json::error_handler_t::replace));
    // The flag is taken in the same lock as the content, so both describe one moment.
    unreadable = unreadable_.has_value();
  }
  // A Cancelled key request fails the save with its code kept, before anything on disk is touched.
  auto ring = protector_->keys();
  if (!ring)
    return Error{"Failed to save store " + file_name_ + ": no key to protect it: " + ring.error(), ring.error_code()};
  auto sealed = seal(ring->sealing_key(), text->view(), file_name_);
  if (!sealed) return Error{"Failed to save store " + file_name_ + ": " + sealed.error()};
  // The file is set aside only after sealing has succeeded, so a failed seal leaves it where it
  // was.
  if (unreadable) {
    if (auto kept = keep_unreadable_file(); !kept)
      return Error{"Failed to save store " + file_name_ + ": " + kept.error()};
  }
  auto written = write_file_atomically(path_, *sealed, 0600);
  if (!written) return Error{"Failed to save store " + file_name_ + ": " + written.error()};
  // The flag clears only once the new content is written.
  if (unreadable) {
    std::lock_guard lock(data_mutex_);
    unreadable_.reset();
  }
  remove_copies_replaced_by(*ring);
  // Retiring is tried only when the ring holds more than one key.
  if (ring->keys().size() > 1) retire_unused_keys(path_.parent_path(), *ring, *protector_);
  return {};
}

}  // namespace tavik::store
