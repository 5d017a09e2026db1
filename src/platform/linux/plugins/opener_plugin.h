#pragma once
// The URL opener: hands addresses inside its scope to the system's default handler, and
// takes over the page's links to other sites that are meant for a new tab.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::plugins {

// Opens the address with the default handler, or with the named desktop application.
using UriLauncher =
    std::function<Result<void>(const std::string& url, const std::optional<std::string>& with)>;

// The page script of the link take-over.
std::string link_takeover_script();

std::unique_ptr<platform::Plugin> make_opener_plugin_instance(UriLauncher launcher);

}  // namespace tavik::plugins
