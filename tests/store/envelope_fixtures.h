#pragma once
// Envelopes as earlier versions of the program wrote them.

#include <string>
#include <string_view>

namespace tavik::store::fixtures {

// Version 1 (no key id): {"userSession":{"userId":"42"}} sealed for ".session" with the
// key of 32 'k' bytes, as hex.
inline constexpr std::string_view kFirstVersionSession =
    "54564b5345414c01000102030405060708090a0ba65fbb5328313f21cb2adbb79a8af04411ff815d61a2d51030e83ae50a"
    "e73223da9bc901ee2ff8a7955edd97d257e9";

inline std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

}  // namespace tavik::store::fixtures
