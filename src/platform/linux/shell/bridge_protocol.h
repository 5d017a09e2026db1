#pragma once
// The text that travels between the page's bootstrap and the core. A request is a JSON
// object {key, cmd, args} or {key, cmd, bytes: <base64>}; a reply is {ok, value} or
// {ok: false, error}.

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

Result<BridgeRequest> decode_bridge_request(std::string_view text);

std::string encode_resolved(const Json& value);
std::string encode_rejected(std::string_view error);

// JSON text that can be embedded in a script: invalid UTF-8 is replaced, never thrown.
std::string json_for_script(const Json& value);

// Channel references: {"__tavikChannel": <id>}.
inline constexpr std::string_view kChannelKey = "__tavikChannel";
std::optional<std::uint64_t> channel_id_from_arg(const Json& arg);

}  // namespace tavik::shell
