#pragma once
// Opens addresses through GIO: the user's default handler for the scheme, or a named
// desktop application. No shell is involved.

#include "platform/linux/plugins/opener_plugin.h"

namespace tavik::plugins {

Result<void> launch_uri_with_gio(const std::string& url, const std::optional<std::string>& with);

}  // namespace tavik::plugins
