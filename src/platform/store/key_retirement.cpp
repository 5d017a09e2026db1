#include "platform/store/key_retirement.h"

#include <openssl/crypto.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/kept_copies.h"
#include "platform/store/sealed_envelope.h"

namespace tavik::store {
namespace {

// The whole file when it starts as an envelope does, nothing when it does not (only its
// first bytes are read then), or an error when it cannot be read.
Result<std::optional<std::string>> read_if_sealed(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error("cannot read " + path.string());
  std::string head(kSealMagic.size() + 1, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (!is_sealed(head)) return std::optional<std::string>{};
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return make_error("cannot read " + path.string());
  return std::optional<std::string>(head + rest);
}

}  // namespace

void retire_unused_keys(const std::filesystem::path& directory, const KeyRing& ring, KeyProtector& protector) {
  const auto& keys = ring.keys();
  std::vector<bool> in_use(keys.size(), false);
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code type_error;
    const auto type = entries->symlink_status(type_error).type();
    if (type_error) return;
    if (type != std::filesystem::file_type::regular) continue;
    auto sealed = read_if_sealed(entries->path());
    if (!sealed) return;
    if (!sealed->has_value()) continue;
    // A kept copy opens under its store's name, and its key must stay for it.
    const std::string file_name = entries->path().filename().string();
    const std::string_view name = sealed_name(file_name);
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (in_use[i]) continue;
      auto plain = unseal(keys[i], **sealed, name);
      if (!plain) continue;
      OPENSSL_cleanse(plain->data(), plain->size());
      in_use[i] = true;
    }
  }
  if (error) return;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (!in_use[i]) protector.retire(key_id(keys[i]));
}

}  // namespace tavik::store
