/*
 * Reads typed arguments from a command request's JSON object by key. A bytes payload, a missing
 * required key or a wrong type each become an error naming the key and the command. Every accessor
 * goes through lookup first, then checks the JSON type before converting the value.
 */
#include "lib/command_args.h"

#include "util/json_describe.h"

namespace tavik {

Error CommandArgs::invalid(std::string_view key, const std::string& reason) const {
  return make_error("invalid args `" + std::string(key) + "` for command `" + request_.name + "`: " + reason);
}

Result<const Json*> CommandArgs::lookup(std::string_view key, bool required) const {
  const auto* args = std::get_if<Json>(&request_.args);
  // The args variant may hold bytes instead of JSON, and then no key can be read, whether it is
  // required or not.
  if (args == nullptr) {
    return invalid(key, "command " + request_.name + " expected a value for key " + std::string(key) +
                            " but the IPC call used a bytes payload");
  }
  // A JSON payload that is not an object, such as an array, behaves as if the key were absent.
  if (args->is_object()) {
    if (const auto found = args->find(std::string(key)); found != args->end()) return &*found;
  }
  if (required) return invalid(key, "command " + request_.name + " missing required key " + std::string(key));
  // A null pointer tells optional_string that an optional key is absent.
  return static_cast<const Json*>(nullptr);
}

Result<float> CommandArgs::f32(std::string_view key) const {
  auto value = lookup(key, true);
  if (!value) return make_error(value.error());
  if (!(*value)->is_number()) return invalid(key, invalid_type(**value, "f32"));
  // Any JSON number is accepted and narrowed from double to float, so an integer 1 arrives as
  // 1.0f.
  return static_cast<float>((*value)->get<double>());
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
  auto value = lookup(key, true);
  if (!value) return make_error(value.error());
  if (!(*value)->is_boolean()) return invalid(key, invalid_type(**value, "a boolean"));
  return (*value)->get<bool>();
}

Result<std::string> CommandArgs::string(std::string_view key) const {
  auto value = lookup(key, true);
  if (!value) return make_error(value.error());
  if (!(*value)->is_string()) return invalid(key, invalid_type(**value, "a string"));
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  auto value = lookup(key, false);
  if (!value) return make_error(value.error());
  if (*value == nullptr || (*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string()) return invalid(key, invalid_type(**value, "a string"));
  return std::optional<std::string>((*value)->get<std::string>());
}

Result<std::shared_ptr<platform::EventChannel>> CommandArgs::channel(std::string_view key) const {
  auto value = lookup(key, true);
  if (!value) return make_error(value.error());
  std::shared_ptr<platform::EventChannel> channel;
  // The request's own converter decides what counts as a channel. Without a converter, or when it
  // returns null, the argument is rejected.
  if (request_.channel_from_arg) channel = request_.channel_from_arg(**value);
  if (!channel) return invalid(key, invalid_type(**value, "a channel reference of the calling page"));
  return channel;
}

}  // namespace tavik
