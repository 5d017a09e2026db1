#pragma once
// Saves the files that the page itself downloads (blob: addresses made by our own
// pages) into the user's download folder, under a free, safe name. Every other download
// is cancelled.

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/shell.h"

namespace tavik::shell {

// Connects to `context`'s downloads for as long as the context lives.
void handle_page_downloads(WebKitWebContext* context, std::shared_ptr<platform::Logger> logger);

}  // namespace tavik::shell
