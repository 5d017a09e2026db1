#pragma once
// The settings commands: read the record, change one field, and switch the calling
// window's protection (content protection, taskbar button, always on top, minimisable).
// Each update reads the whole file, changes one field and writes the whole file; the
// dispatcher runs them one after another in the order received.

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::settings {

// The stored record as the command answers it.
Result<Json> read_settings_command(platform::ShellHandle& app);

// true, or an error text (also when the new value could not be saved).
Result<Json> update_opacity(platform::ShellHandle& app, float opacity);
Result<Json> update_blackhole_steps_show(platform::ShellHandle& app, bool show);

// true when every step succeeded; false when the window refused the content-protection
// change (nothing else is changed then); an error text when a later step failed. A save
// that fails is written to standard error and leaves the answer as the window's outcome.
Result<Json> update_content_protected(platform::ShellHandle& app, platform::Window& window, bool enabled);

}  // namespace tavik::settings
