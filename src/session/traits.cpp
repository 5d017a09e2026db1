/*
 * Reads the stored sign-in record and decides whether it is usable. get_session opens the
 * `.session` store through the shell and fetches `userSession`. It then decodes that value with
 * decode_session, which maps each key or array position to a Field index and lets assign parse it
 * into the matching Session member. debug_form prints the record with its tokens masked.
 */
#include "session/traits.h"

#include <array>
#include <limits>
#include <string_view>

#include "util/console.h"
#include "util/json_describe.h"

namespace tavik::session {
namespace {

constexpr std::string_view kStoreFile = ".session";
constexpr std::string_view kSessionKey = "userSession";
constexpr std::string_view kTokenMask = "***";

// The order must match kFieldNames and the element order of the array form, because assign casts a
// position to Field.
enum class Field { AccessToken, ExpireAt, IdToken, RefreshToken, UserId, Username };
constexpr std::array<std::string_view, 6> kFieldNames = {"accessToken", "expireAt", "idToken",
                                                         "refreshToken", "userId", "username"};

// Null gives an empty optional. Any other non-string fails with the field named, as 5 under
// "userId" does.
Result<std::optional<std::string>> decode_text(const Json& value, std::string_view field) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.is_string()) return std::optional<std::string>(value.get<std::string>());
  return make_error("field `" + std::string(field) + "`: " + invalid_type(value, "a string"));
}

// A positive number such as 42 arrives as unsigned and passes the range check. 9223372036854775808
// is above the int64 maximum and falls through to the error. A negative one such as -5 takes the
// signed branch.
Result<std::optional<std::int64_t>> decode_expiry(const Json& value) {
  if (value.is_null()) return std::optional<std::int64_t>();
  // The reader keeps integers written without fraction or exponent as integers; anything
  // else (1.0, 1e9, or an integer beyond 64 bits) arrives as a float.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::optional<std::int64_t>(static_cast<std::int64_t>(v));
  } else if (value.is_number_integer()) {
    return std::optional<std::int64_t>(value.get<std::int64_t>());
  }
  return make_error("field `expireAt`: " + invalid_type(value, "i64"));
}

Result<void> assign(Session& s, std::size_t index, const Json& value) {
  // index is always a position in kFieldNames, so it is below 6.
  const auto field = static_cast<Field>(index);
  if (field == Field::ExpireAt) {
    auto expiry = decode_expiry(value);
    if (!expiry) return make_error(expiry.error());
    s.expireAt = *expiry;
    return {};
  }
  auto text = decode_text(value, kFieldNames[index]);
  if (!text) return make_error(text.error());
  switch (field) {
    case Field::AccessToken: s.accessToken = std::move(*text); break;
    case Field::IdToken: s.idToken = std::move(*text); break;
    case Field::RefreshToken: s.refreshToken = std::move(*text); break;
    case Field::UserId: s.userId = std::move(*text); break;
    case Field::Username: s.username = std::move(*text); break;
    // Unreachable, because ExpireAt returned above; listed so the switch covers every enumerator.
    case Field::ExpireAt: break;
  }
  return {};
}

std::string show_token(const std::optional<std::string>& token) {
  // Only whether a token is present is shown, never its text.
  return token ? "Some(" + debug_quoted(kTokenMask) + ")" : "None";
}

std::string show_text(const std::optional<std::string>& text) {
  return text ? "Some(" + debug_quoted(*text) + ")" : "None";
}

bool present_and_not_empty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

Result<Session> decode_session(const Json& value) {
  Session out;
  if (value.is_object()) {
    // Keys not in kFieldNames are skipped; fields that are absent stay empty.
    for (const auto& [key, item] : value.items()) {
      for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (key != kFieldNames[i]) continue;
        // The first field that fails stops decoding and its error is returned.
        if (auto r = assign(out, i, item); !r) return make_error(r.error());
      }
    }
    return out;
  }
  if (value.is_array()) {
    // Five elements, for example, gives "invalid length 5, expected struct Session with 6
    // elements".
    if (value.size() != kFieldNames.size())
      return make_error("invalid length " + std::to_string(value.size()) + ", expected struct Session with 6 elements");
    for (std::size_t i = 0; i < kFieldNames.size(); ++i)
      if (auto r = assign(out, i, value[i]); !r) return make_error(r.error());
    return out;
  }
  return make_error(invalid_type(value, "struct Session"));
}

std::string debug_form(const Session& s) {
  const std::string expiry = s.expireAt ? "Some(" + std::to_string(*s.expireAt) + ")" : "None";
  return "Session {\n"
         "    accessToken: " + show_token(s.accessToken) + ",\n"
         "    expireAt: " + expiry + ",\n"
         "    idToken: " + show_token(s.idToken) + ",\n"
         "    refreshToken: " + show_token(s.refreshToken) + ",\n"
         "    userId: " + show_text(s.userId) + ",\n"
         "    username: " + show_text(s.username) + ",\n"
         "}";
}

std::optional<Session> get_session(platform::ShellHandle& app) {
  auto store = app.store(kStoreFile);
  // A store that fails to open and a null store both answer nothing, with no message.
  if (!store || !*store) return std::nullopt;
  const auto value = (*store)->get(kSessionKey);
  if (!value) return std::nullopt;
  auto session = decode_session(*value);
  if (!session) {
    // Only a fixed line is printed; the decode error's own text is dropped.
    print_stderr_line("Failed to parse session!");
    return std::nullopt;
  }
  print_stdout_line("Session " + debug_form(*session));
  return std::move(session).value();
}

bool is_session_valid(const Session& s) {
  // accessToken and expireAt are not looked at, so a session past its expiry still counts as
  // usable.
  return present_and_not_empty(s.idToken) && present_and_not_empty(s.refreshToken) &&
         present_and_not_empty(s.userId);
}

}  // namespace tavik::session
