/*
 * Implements the envelope with OpenSSL's AES-256-GCM. seal writes the magic, version 2, the key
 * id, a random nonce, the tag and the ciphertext. unseal parses either version's header and turns
 * away a key whose id differs before it decrypts. Both feed the stored header followed by the file
 * name as additional data, so the tag also covers the version and the key id. Key ids are a
 * truncated SHA-256 of a fixed label followed by the key.
 */
#include "platform/store/sealed_envelope.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace tavik::store {
namespace {

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr unsigned char kVersionWithoutKeyId = 1;
// Keeps key ids apart from any other digest of the same bytes.
constexpr std::string_view kKeyIdLabel = "tavik store key id\n";

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Views of a string's bytes for the EVP calls. The non-const overload lets a call write into the
// string's buffer.
const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Reads the byte right after the magic. Callers must already know the data is longer than the
// magic, as is_sealed checks.
unsigned char version_of(std::string_view sealed) { return static_cast<unsigned char>(sealed[kSealMagic.size()]); }

// Magic, version and (from version 2) the key id.
std::size_t header_size(unsigned char version) {
  // The magic has 7 bytes, so version 1 gives 7 + 1 = 8 and version 2 gives 7 + 1 + 8 = 16.
  return kSealMagic.size() + 1 + (version == kVersionWithoutKeyId ? 0 : kKeyIdSize);
}

// The header is authenticated with the name, so neither the version nor the key id can be swapped.
std::string associated_data(std::string_view header, std::string_view file_name) {
  // No separator is placed between the header and the name.
  std::string aad(header);
  aad.append(file_name);
  return aad;
}

}  // namespace

bool is_sealed(std::string_view data) {
  // At least one byte must follow the magic, so that version_of stays in range.
  if (data.size() <= kSealMagic.size() || data.substr(0, kSealMagic.size()) != kSealMagic) return false;
  const unsigned char version = version_of(data);
  return version == kVersionWithoutKeyId || version == kSealVersion;
}

// Takes the first 8 bytes of the 32-byte digest. The input is wiped afterwards because it holds
// the key.
std::string key_id(std::string_view key) {
  std::string input(kKeyIdLabel);
  input.append(key);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes(input), input.size(), digest);
  OPENSSL_cleanse(input.data(), input.size());
  return std::string(reinterpret_cast<const char*>(digest), kKeyIdSize);
}

Result<std::string> seal(std::string_view key, std::string_view plaintext, std::string_view file_name) {
  if (key.size() != kSealKeySize) return make_error("the sealing key has the wrong size");
  // The header is built first so the additional data can be taken from exactly those bytes.
  std::string out(kSealMagic);
  out.push_back(static_cast<char>(kSealVersion));
  out += key_id(key);
  const std::string aad = associated_data(out, file_name);
  // A fresh random nonce is drawn for every seal. The whole seal fails if no random bytes are
  // available.
  std::string nonce(kNonceSize, '\0');
  if (RAND_bytes(bytes(nonce), static_cast<int>(nonce.size())) != 1)
    return make_error("no random bytes for the nonce");

  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return make_error("cannot create a cipher context");
  std::string ciphertext(plaintext.size(), '\0');
  std::string tag(kTagSize, '\0');
  int len = 0;
  int total = 0;
  // The IV length must be set between the cipher init and the key/nonce init. The additional data
  // goes through an update call with a null output.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) != 1)
    return make_error("cannot start the cipher");
  // An empty plaintext skips the update, and total stays 0. The result then carries only the
  // header, the nonce and the tag.
  if (!plaintext.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), bytes(ciphertext), &len, bytes(plaintext),
                          static_cast<int>(plaintext.size())) != 1)
      return make_error("encryption failed");
    total = len;
  }
  // Final output is placed at offset total, and the resize below keeps only the bytes actually
  // produced.
  if (EVP_EncryptFinal_ex(ctx.get(), bytes(ciphertext) + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(tag)) != 1)
    return make_error("encryption failed");
  ciphertext.resize(static_cast<std::size_t>(total + len));

  // The order nonce, tag, ciphertext matches the offsets that unseal reads.
  out += nonce;
  out += tag;
  out += ciphertext;
  return out;
}

Result<std::string> unseal(std::string_view key, std::string_view sealed, std::string_view file_name) {
  if (key.size() != kSealKeySize) return make_error("the sealing key has the wrong size");
  if (!is_sealed(sealed)) return make_error("the data is not sealed");
  const std::size_t header = header_size(version_of(sealed));
  // The minimum is the header plus 28 bytes. That is 44 bytes for version 2 and 36 for version 1;
  // anything shorter is rejected as truncated.
  if (sealed.size() < header + kNonceSize + kTagSize) return make_error("the sealed data is truncated");
  // A header longer than the magic plus one byte means version 2, so the stored id is compared
  // with this key's id.
  if (header > kSealMagic.size() + 1 && sealed.substr(kSealMagic.size() + 1, kKeyIdSize) != key_id(key))
    return make_error("the data is sealed with another key");
  const std::string_view nonce = sealed.substr(header, kNonceSize);
  // The tag is copied into a mutable string because setting it takes a non-const pointer.
  std::string tag(sealed.substr(header + kNonceSize, kTagSize));
  const std::string_view ciphertext = sealed.substr(header + kNonceSize + kTagSize);

  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return make_error("cannot create a cipher context");
  // The additional data is taken from the stored header itself, so an altered version byte or key
  // id fails the tag check.
  const std::string aad = associated_data(sealed.substr(0, header), file_name);
  std::string plaintext(ciphertext.size(), '\0');
  int len = 0;
  int total = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) != 1)
    return make_error("cannot start the cipher");
  if (!ciphertext.empty()) {
    if (EVP_DecryptUpdate(ctx.get(), bytes(plaintext), &len, bytes(ciphertext),
                          static_cast<int>(ciphertext.size())) != 1)
      return make_error("decryption failed");
    total = len;
  }
  // The expected tag must be set before the final call, which fails when the tag does not match.
  // That failure is reported as an authentication failure.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), bytes(plaintext) + total, &len) != 1)
    return make_error("the sealed data failed authentication");
  plaintext.resize(static_cast<std::size_t>(total + len));
  return plaintext;
}

}  // namespace tavik::store
