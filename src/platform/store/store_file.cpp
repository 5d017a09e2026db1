#include "platform/store/store_file.h"

#include <openssl/crypto.h>

#include "platform/store/atomic_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/wiped_string.h"
#include "util/json_read.h"

namespace tavik::store {
namespace {

// A damaged file, one nested beyond reason included, reads as an empty store.
Json parse_object_or_empty(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

}  // namespace

StoreFile::StoreFile(std::filesystem::path path, std::shared_ptr<KeyProtector> protector, Json data)
    : path_(std::move(path)),
      file_name_(path_.filename().string()),
      protector_(std::move(protector)),
      data_(std::move(data)) {}

Result<std::shared_ptr<StoreFile>> StoreFile::open(std::filesystem::path path,
                                                   std::shared_ptr<KeyProtector> protector) {
  auto data = read_from_disk(path, *protector);
  if (!data) return Error{data.error()};
  return std::make_shared<StoreFile>(std::move(path), std::move(protector), std::move(data).value());
}

Result<Json> StoreFile::read_from_disk(const std::filesystem::path& path, KeyProtector& protector) {
  auto contents = read_file_if_exists(path);
  if (!contents) return Error{contents.error()};
  if (!contents->has_value()) return Json::object();
  const std::string& raw = **contents;
  if (!is_sealed(raw)) return parse_object_or_empty(raw);  // a file saved in the clear

  auto key = protector.key();
  if (!key) return Json::object();
  const WipedString key_copy(std::move(key).value());
  auto plain = unseal(key_copy.view(), raw, path.filename().string());
  if (!plain) return Json::object();
  Json data = parse_object_or_empty(*plain);
  OPENSSL_cleanse(plain->data(), plain->size());
  return data;
}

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

Result<void> StoreFile::reload() {
  auto data = read_from_disk(path_, *protector_);
  if (!data) return Error{"Failed to reload store " + file_name_ + ": " + data.error()};
  std::lock_guard lock(data_mutex_);
  data_ = std::move(data).value();
  return {};
}

Result<void> StoreFile::save() {
  std::lock_guard save_lock(save_mutex_);
  std::string text;
  {
    std::lock_guard lock(data_mutex_);
    text = data_.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  auto key = protector_->key();
  if (!key) {
    OPENSSL_cleanse(text.data(), text.size());
    return Error{"Failed to save store " + file_name_ + ": no key to protect it: " + key.error()};
  }
  const WipedString key_copy(std::move(key).value());
  auto sealed = seal(key_copy.view(), text, file_name_);
  OPENSSL_cleanse(text.data(), text.size());
  if (!sealed) return Error{"Failed to save store " + file_name_ + ": " + sealed.error()};
  auto written = write_file_atomically(path_, *sealed, 0600);
  if (!written) return Error{"Failed to save store " + file_name_ + ": " + written.error()};
  return {};
}

}  // namespace tavik::store
