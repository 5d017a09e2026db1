/*
 * Builds a script's hash list entry, a SHA-256 digest from OpenSSL's EVP_Digest encoded in Base64
 * and wrapped as "'sha256-...'". It also decides which asset keys are scripts from their
 * extension.
 */
#include "script_hash.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "common/tool_io.h"
#include "util/base64.h"

namespace tavik::tools {

std::string script_hash(std::span<const std::uint8_t> bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr))
    throw ToolError("SHA-256 failed");
  return "'sha256-" + base64_encode(std::span(digest.data(), length)) + "'";
}

bool is_script_key(std::string_view key) {
  const auto dot = key.rfind('.');
  // The dot must fall in the last path segment, so "/a.js/x" has no extension.
  if (dot == std::string_view::npos || key.find('/', dot) != std::string_view::npos) return false;
  std::string ext(key.substr(dot + 1));
  // The extension is lower-cased, so ".JS" and ".Mjs" also count as scripts.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "js" || ext == "mjs";
}

}  // namespace tavik::tools
