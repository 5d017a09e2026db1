#pragma once
// Takes the page's arguments of one command request, one key at a time, and words the
// "invalid args" errors the page sees.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik {

class CommandArgs {
 public:
  explicit CommandArgs(const platform::CommandRequest& request) : request_(request) {}

  Result<float> f32(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<std::string> string(std::string_view key) const;
  // Absent or null counts as not given.
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  // The page's push channel.
  Result<std::shared_ptr<platform::EventChannel>> channel(std::string_view key) const;

 private:
  // The value under `key`, or the error for a bytes payload or (when required) an absent key.
  Result<const Json*> lookup(std::string_view key, bool required) const;
  Error invalid(std::string_view key, const std::string& reason) const;

  const platform::CommandRequest& request_;
};

}  // namespace tavik
