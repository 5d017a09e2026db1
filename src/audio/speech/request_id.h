#pragma once
// The id of one recognition request: a random UUID, sent to the service without hyphens
// and shown to the user and the page in the hyphenated 36-character form.

#include <array>
#include <cstdint>
#include <string>

namespace tavik::audio::speech {

class RequestId {
 public:
  static RequestId random();
  static RequestId from_bytes(const std::array<std::uint8_t, 16>& bytes);

  std::string compact() const;     // 32 lower-case hex digits
  std::string hyphenated() const;  // 8-4-4-4-12

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tavik::audio::speech
