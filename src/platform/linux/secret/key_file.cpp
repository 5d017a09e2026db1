/*
 * Turns the store key into text and back, makes new keys, and keeps a key in a file. A key is the
 * base64 of exactly kSealKeySize random bytes. load_or_create_key_file uses an existing key
 * through read_key_file, or else writes a new key with mode 0600 without overwriting a file
 * another process created meanwhile. Decoded key copies are wiped with OPENSSL_cleanse once used.
 */
#include "platform/linux/secret/key_file.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include "platform/store/atomic_file.h"
#include "platform/store/sealed_envelope.h"
#include "platform/store/wiped_string.h"
#include "util/base64.h"

namespace tavik::secret {
namespace {

std::optional<std::string> decode_key(std::string text) {
  // Trailing line ends and spaces are dropped, because the file is written with a final newline.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  auto key = key_from_text(text);
  OPENSSL_cleanse(text.data(), text.size());
  return key;
}

}  // namespace

std::string key_to_text(std::string_view key) {
  return base64_encode({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
}

std::optional<std::string> key_from_text(std::string_view text) {
  auto bytes = base64_decode(text);
  if (!bytes) return std::nullopt;
  std::optional<std::string> key;
  // Text that decodes to any other length is not a key, so the answer is empty.
  if (bytes->size() == store::kSealKeySize) key.emplace(bytes->begin(), bytes->end());
  OPENSSL_cleanse(bytes->data(), bytes->size());
  return key;
}

Result<std::string> generate_key() {
  std::string key(store::kSealKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
    return make_error("no random bytes for a new key");
  return key;
}

Result<std::optional<std::string>> read_key_file(const std::filesystem::path& path) {
  auto contents = store::read_file_if_exists(path);
  if (!contents) return Error{"Failed to read the key file: " + contents.error(), ErrorCode::Unreadable,
                              contents.failure().os_error};
  // A missing file and a file holding no valid key both answer an empty optional; only a read
  // failure is an error.
  if (!contents->has_value()) return std::optional<std::string>{};
  return decode_key(std::move(**contents));
}

Result<std::string> load_or_create_key_file(const std::filesystem::path& path) {
  auto existing = read_key_file(path);
  if (!existing) return existing.failure();
  if (existing->has_value()) {
    // Tighten a key file whose mode was widened by hand.
    ::chmod(path.c_str(), 0600);
    return std::move(**existing);
  }
  if (auto dir = store::make_private_directory(path.parent_path()); !dir) return Error{dir.error()};
  auto key = generate_key();
  if (!key) return key;
  const store::WipedString text(key_to_text(*key) + "\n");

  std::error_code ignored;
  // A file that exists but holds no key skips this step and is replaced below.
  if (!std::filesystem::exists(path, ignored)) {
    auto created = store::write_file_if_absent(path, text.view(), 0600);
    if (!created) return Error{"Failed to write the key file: " + created.error()};
    if (*created) return key;
    // Another process created the key first: use its key.
    auto theirs = read_key_file(path);
    if (!theirs) return theirs.failure();
    if (theirs->has_value()) return std::move(**theirs);
  }
  // A file that holds no key protects nothing: replace it.
  auto replaced = store::write_file_atomically(path, text.view(), 0600);
  if (!replaced) return Error{"Failed to write the key file: " + replaced.error()};
  return key;
}

}  // namespace tavik::secret
