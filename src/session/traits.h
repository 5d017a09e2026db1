#pragma once
// The native view of the stored sign-in: the `Session` record under the key `userSession`
// of the store file `.session`, read once at start-up to choose the first window.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::session {

struct Session {
  std::optional<std::string> accessToken;
  std::optional<std::int64_t> expireAt;
  std::optional<std::string> idToken;
  std::optional<std::string> refreshToken;
  std::optional<std::string> userId;
  std::optional<std::string> username;

  bool operator==(const Session&) const = default;
};

// Reads a stored value: an object (unknown keys skipped) or an array of exactly six values
// in field order. Text fields take a string or null; `expireAt` a signed 64-bit integer
// written without fraction or exponent, or null.
Result<Session> decode_session(const Json& value);

// The multi-line debug form, with every present token replaced by a mask.
std::string debug_form(const Session& session);

// The stored record, or nothing when there is none or it cannot be read. A record that is
// found is printed (masked) on standard output; one that does not decode is reported on
// standard error.
std::optional<Session> get_session(platform::ShellHandle& app);

// Usable when the id token, the refresh token and the user id are all present and not empty.
bool is_session_valid(const Session& session);

}  // namespace tavik::session
