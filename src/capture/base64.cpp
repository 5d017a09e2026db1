/*
 * Encodes bytes as padded base64, turning each three input bytes into four characters.
 */
#include "capture/base64.h"

namespace tavik::capture {

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups: 5 bytes give 8 characters, and empty input gives an empty string
  // without reading `in`.
  text.resize((bytes.size() + 2) / 3 * 4);
  char* out = text.data();
  const std::uint8_t* in = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 3; left -= 3, in += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = ALPHABET[(group >> 18) & 0x3F];
    out[1] = ALPHABET[(group >> 12) & 0x3F];
    out[2] = ALPHABET[(group >> 6) & 0x3F];
    out[3] = ALPHABET[group & 0x3F];
  }
  // One leftover byte yields two characters and "==". Two leftover bytes yield three characters
  // and "=".
  if (left > 0) {
    const std::uint32_t group = (std::uint32_t{in[0]} << 16) | (left == 2 ? std::uint32_t{in[1]} << 8 : 0u);
    out[0] = ALPHABET[(group >> 18) & 0x3F];
    out[1] = ALPHABET[(group >> 12) & 0x3F];
    out[2] = left == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
    out[3] = '=';
  }
  return text;
}

}  // namespace tavik::capture
