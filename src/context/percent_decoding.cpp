/*
 * Turns a raw request path into text in two passes. percent_decode replaces each %XY with its byte
 * without checking the result. utf8_lossy then rewrites the bytes as well-formed UTF-8: valid
 * sequences are copied, and U+FFFD is written for each bad lead byte or broken sequence.
 */
#include "context/percent_decoding.h"

#include <cstdint>

namespace tavik::context {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  int continuation_count;  // 0 when the byte cannot start a sequence
  std::uint8_t first_low;  // allowed range of the first continuation byte
  std::uint8_t first_high;
};

// The first continuation byte's range is narrowed to refuse invalid forms. After E0 it must be
// A0–BF (no overlong form), after ED 80–9F (no surrogate), after F0 90–BF, and after F4 80–8F. C0,
// C1, F5–FF and bare continuation bytes start nothing.
LeadByte classify(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%2F" becomes a real '/' here, so it later splits the path like a literal slash does.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    const LeadByte kind = classify(lead);
    if (kind.continuation_count == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    // Only the first continuation byte uses the narrowed range; later ones accept 80–BF.
    for (int k = 0; k < kind.continuation_count; ++k, ++j) {
      const std::uint8_t low = k == 0 ? kind.first_low : 0x80;
      const std::uint8_t high = k == 0 ? kind.first_high : 0xBF;
      if (j >= bytes.size() || static_cast<std::uint8_t>(bytes[j]) < low ||
          static_cast<std::uint8_t>(bytes[j]) > high) {
        complete = false;
        break;
      }
    }
    if (complete) {
      out.append(bytes.substr(i, j - i));
    } else {
      // j stops at the offending byte or at the end. For "\xE2\x82A", one U+FFFD replaces E2 82,
      // and the next round copies 'A'.
      out += kReplacement;  // the offending byte starts the next round
    }
    i = j;
  }
  return out;
}

}  // namespace tavik::context
