#pragma once
// Reading a plugin request's arguments: a JSON object whose keys are checked one by
// one, each failure answered as "invalid args `key` for command `cmd`: reason".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::plugins {

class PluginArgs {
 public:
  // Fails when the request carries raw bytes or something other than a JSON object.
  static Result<PluginArgs> from(const platform::CommandRequest& request, std::string_view command);
  // The same over a JSON value that outlives the reader.
  static Result<PluginArgs> from_json(const Json& args, std::string_view command);

  Result<std::string> string(std::string_view key) const;
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  Result<std::uint64_t> unsigned_integer(std::string_view key) const;
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
  // Any JSON value, null included; fails only when the key is absent.
  Result<Json> value(std::string_view key) const;
  Result<std::optional<Json>> optional_object(std::string_view key) const;

  Error missing(std::string_view key) const;
  Error mistyped(std::string_view key, const Json& found, std::string_view expected) const;
  Error invalid(std::string_view key, std::string_view reason) const;

 private:
  PluginArgs(const Json* args, std::string command) : args_(args), command_(std::move(command)) {}
  const Json* find(std::string_view key) const;

  const Json* args_;
  std::string command_;
};

// Answers the request with the outcome: the value, or the error text.
void answer(platform::Responder& responder, Result<Json> outcome);

}  // namespace tavik::plugins
