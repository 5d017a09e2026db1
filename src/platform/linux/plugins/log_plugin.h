#pragma once
// The page's side of the logging facility: "plugin:log|log" writes the page's line
// through the shell's logger under the target "webview:<location>".

#include <memory>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::plugins {

// Validates `{level: 1..5, message, location?, file?, line?, keyValues?}` and logs it.
Result<Json> log_page_record(platform::Logger& logger, const platform::CommandRequest& request);

std::unique_ptr<platform::Plugin> make_log_plugin_instance();

}  // namespace tavik::plugins
