/*
 * Makes random version 4 UUIDs from OpenSSL's generator and prints them as 32 hex digits or in
 * hyphenated form.
 */
#include "audio/speech/request_id.h"

#include <random>

#include <openssl/rand.h>

namespace tavik::audio::speech {

RequestId RequestId::random() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // The id only has to be unique, not secret.
    std::random_device device;
    // Fallback when RAND_bytes fails; each draw is truncated to one byte.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
  }
  // Sets the top four bits to 0100, so hex digit 13 is always 4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return from_bytes(bytes);
}

RequestId RequestId::from_bytes(const std::array<std::uint8_t, 16>& bytes) {
  RequestId id;
  id.bytes_ = bytes;
  return id;
}

std::string RequestId::compact() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (auto byte : bytes_) {
    // High nibble first, so byte 0x4a prints as "4a".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::string RequestId::hyphenated() const {
  const std::string hex = compact();
  // 8 + 4 + 4 + 4 + 12 = 32 digits, and with 4 hyphens 36 characters.
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
         hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

}  // namespace tavik::audio::speech
