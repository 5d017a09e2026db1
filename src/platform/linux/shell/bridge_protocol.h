#pragma once
// The text that travels between the page's bootstrap and the core. A request is a JSON
// object {key, cmd, args} or {key, cmd, bytes: <base64>}; a reply is {ok, value} or
// {ok: false, error}.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::shell {

struct BridgeRequest {
  std::string page_key;  // the secret the bootstrap of this web view was given
  std::string cmd;
  std::variant<Json, platform::Bytes> args = Json::object();
};

// The largest request text accepted, checked before any decoding. The page's biggest
// requests are store writes of the signed-in session (tokens, a few kilobytes); files
// such as a CV go to the services over HTTP and screenshots come back as answers, so
// nothing legitimate comes near this, while a request of this size still decodes in
// milliseconds on the main thread.
inline constexpr std::size_t kMaxBridgeRequestBytes = std::size_t{1} << 20;

// An error once a request holds more than kMaxBridgeRequestBytes bytes (or, for a script
// string, UTF-16 units: each takes at least one byte).
Result<void> check_request_size(std::size_t size);

Result<BridgeRequest> decode_bridge_request(std::string_view text);

std::string encode_resolved(const Json& value);
std::string encode_rejected(std::string_view error);

// JSON text that can be embedded in a script: invalid UTF-8 is replaced, never thrown.
std::string json_for_script(const Json& value);

// Channel references: {"__tavikChannel": <id>}.
inline constexpr std::string_view kChannelKey = "__tavikChannel";
std::optional<std::uint64_t> channel_id_from_arg(const Json& arg);

}  // namespace tavik::shell
