/*
 * Turns the page's request text into a BridgeRequest and builds the reply texts and JSON embedded
 * in scripts. Decoding checks the size before parsing, then JSON syntax, then that the text is an
 * object, then a non-empty cmd, then that at most one of args and bytes is present. Every encoder
 * dumps compactly and replaces invalid UTF-8 instead of throwing.
 */
#include "platform/linux/shell/bridge_protocol.h"

#include "util/base64.h"
#include "util/json_read.h"

namespace tavik::shell {

Result<void> check_request_size(std::size_t size) {
  // With the 1 << 20 limit the message reads "larger than 1 MiB"; exactly 1048576 bytes still
  // passes.
  if (size > kMaxBridgeRequestBytes)
    return make_error("invalid request: larger than " + std::to_string(kMaxBridgeRequestBytes >> 20) + " MiB");
  return {};
}

Result<BridgeRequest> decode_bridge_request(std::string_view text) {
  if (auto fits = check_request_size(text.size()); !fits) return make_error(fits.error());
  auto read = read_json(text);
  if (!read) {
    // Nesting beyond the limit is named as such; any other fault is plain "not JSON".
    const auto too_deep = json_depth_fault(text);
    return make_error(too_deep ? "invalid request: " + *too_deep : std::string("invalid request: not JSON"));
  }
  Json message = std::move(*read);
  if (!message.is_object()) return make_error("invalid request: not an object");

  BridgeRequest request;
  // A missing or non-string key leaves page_key empty rather than failing here.
  if (const auto key = message.find("key"); key != message.end() && key->is_string())
    request.page_key = key->get<std::string>();

  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
    return make_error("invalid request: missing command name");
  request.cmd = cmd->get<std::string>();

  const auto bytes = message.find("bytes");
  const auto args = message.find("args");
  // bytes and args exclude each other; the decoded bytes take the place of the args object in the
  // variant.
  if (bytes != message.end()) {
    if (args != message.end()) return make_error("invalid request: both args and bytes");
    if (!bytes->is_string()) return make_error("invalid request: bytes must be base64 text");
    auto decoded = base64_decode(bytes->get_ref<const std::string&>());
    if (!decoded) return make_error("invalid request: bytes must be base64 text");
    request.args = std::move(*decoded);
    return request;
  }
  // Missing or null args become an empty object, while {"cmd":"x","args":[1]} is refused.
  if (args == message.end() || args->is_null()) {
    request.args = Json::object();
  } else if (args->is_object()) {
    request.args = std::move(*args);
  } else {
    return make_error("invalid request: args must be an object");
  }
  return request;
}

std::string encode_resolved(const Json& value) {
  Json reply = Json::object();
  reply["ok"] = true;
  reply["value"] = value;
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string encode_rejected(std::string_view error) {
  Json reply = Json::object();
  reply["ok"] = false;
  reply["error"] = std::string(error);
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_for_script(const Json& value) {
  auto text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // U+2028/U+2029 are legal in JSON strings; escape them anyway for older script parsers.
  for (std::size_t pos = 0; (pos = text.find("\xE2\x80", pos)) != std::string::npos;) {
    if (pos + 2 < text.size() && (text[pos + 2] == '\xA8' || text[pos + 2] == '\xA9')) {
      text.replace(pos, 3, text[pos + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      pos += 6;
    } else {
      pos += 2;
    }
  }
  return text;
}

std::optional<std::uint64_t> channel_id_from_arg(const Json& arg) {
  // Exactly one member is allowed: {"__tavikChannel": 5} gives 5, while an extra member, a
  // negative id or a fractional id gives nothing.
  if (!arg.is_object() || arg.size() != 1) return std::nullopt;
  const auto id = arg.find(std::string(kChannelKey));
  if (id == arg.end() || !id->is_number_unsigned()) return std::nullopt;
  return id->get<std::uint64_t>();
}

}  // namespace tavik::shell
