/*
 * Reads plugin request arguments. from and from_json accept only a JSON object and keep a pointer
 * to it together with the command name. Each accessor looks up one key and returns its value or a
 * formatted error. The reader does not own the JSON, so the request must outlive it. answer turns
 * any Result into the responder's resolve or reject.
 */
#include "platform/linux/plugins/plugin_args.h"

#include "util/json_describe.h"

namespace tavik::plugins {

Result<PluginArgs> PluginArgs::from(const platform::CommandRequest& request, std::string_view command) {
  const std::string prefix = "invalid args for command `" + std::string(command) + "`: ";
  // request.args holds either JSON or raw bytes; get_if yields null for the bytes case, which is
  // refused here.
  const Json* args = std::get_if<Json>(&request.args);
  if (args == nullptr) return make_error(prefix + "expected a JSON object of arguments, found raw bytes");
  return from_json(*args, command);
}

Result<PluginArgs> PluginArgs::from_json(const Json& args, std::string_view command) {
  if (!args.is_object())
    return make_error("invalid args for command `" + std::string(command) +
                      "`: expected a JSON object of arguments, found " +
                      describe_json_value(args, JsonWording::abridged));
  return PluginArgs(&args, std::string(command));
}

const Json* PluginArgs::find(std::string_view key) const {
  auto it = args_->find(key);
  return it == args_->end() ? nullptr : &*it;
}

Error PluginArgs::invalid(std::string_view key, std::string_view reason) const {
  return make_error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " +
                    std::string(reason));
}

Error PluginArgs::missing(std::string_view key) const {
  // The key appears twice in the text. A missing url for open_url reads "invalid args `url` for
  // command `open_url`: command open_url missing required key url".
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Error PluginArgs::mistyped(std::string_view key, const Json& found, std::string_view expected) const {
  return invalid(key, invalid_type(found, expected, JsonWording::abridged));
}

Result<std::string> PluginArgs::string(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_string()) return mistyped(key, *v, "a string");
  return v->get<std::string>();
}

Result<std::optional<std::string>> PluginArgs::optional_string(std::string_view key) const {
  const Json* v = find(key);
  // Absent and null both mean not given; any other non-string is an error.
  if (v == nullptr || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return mistyped(key, *v, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::uint64_t> PluginArgs::unsigned_integer(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  // A JSON integer may be held as unsigned or signed. A signed one passes only when non-negative,
  // so 3 passes and -1 fails.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return mistyped(key, *v, "a non-negative integer");
}

Result<std::optional<std::int64_t>> PluginArgs::optional_integer(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<std::int64_t>{};
  // Unsigned values above INT64_MAX, such as 2^63, cannot be held as int64 and are refused before
  // the signed read.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return mistyped(key, *v, "a 64-bit integer");
  if (!v->is_number_integer()) return mistyped(key, *v, "an integer");
  return std::optional<std::int64_t>(v->get<std::int64_t>());
}

Result<Json> PluginArgs::value(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  // Returns a copy, so the value stays valid after the reader is gone.
  return *v;
}

Result<std::optional<Json>> PluginArgs::optional_object(std::string_view key) const {
  const Json* v = find(key);
  // Returns a copy of the map; absent and null give an empty optional.
  if (v == nullptr || v->is_null()) return std::optional<Json>{};
  if (!v->is_object()) return mistyped(key, *v, "a map");
  return std::optional<Json>(*v);
}

void answer(platform::Responder& responder, Result<Json> outcome) {
  if (outcome) {
    // The value is moved out, so the outcome is consumed whichever way it goes.
    responder.resolve(std::move(outcome).value());
  } else {
    responder.reject(outcome.error());
  }
}

}  // namespace tavik::plugins
