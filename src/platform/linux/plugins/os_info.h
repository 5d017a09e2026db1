#pragma once
// What the OS information plugin tells the page about this system.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::plugins {

struct OsFacts {
  std::string arch;     // "x86_64", "aarch64", ...
  std::string version;  // the OS release ("12"), or the kernel release
  std::optional<std::string> locale;
};

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// BCP-47 form of the locale in LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8@euro" -> "de-DE");
// nothing for the C/POSIX locale or when none is set.
std::optional<std::string> locale_from_environment(const EnvLookup& env);

// VERSION_ID of an os-release text, when it has one.
std::optional<std::string> os_release_version(std::string_view os_release);

OsFacts collect_os_facts();

// The answer to one `os` command.
Result<Json> answer_os_command(std::string_view command, const OsFacts& facts);

std::unique_ptr<platform::Plugin> make_os_plugin_instance(OsFacts facts);

}  // namespace tavik::plugins
