/*
 * Settings commands for pages. Most read the current settings, change one field, save and answer
 * true; read_settings_command returns them as JSON. update_content_protected first applies
 * protection to the window and answers false if the window refuses. It then saves the setting and
 * makes the taskbar, always-on-top and minimize states follow.
 */
#include "settings/command.h"

#include <string>

#include "settings/traits.h"
#include "util/console.h"
#include "util/json_describe.h"

namespace tavik::settings {
namespace {

std::string error_debug_form(const std::string& message) {
  return "Error { message: " + debug_quoted(message) + " }";
}

// A failed read returns before change runs; a failed save is returned as an error.
template <class Change>
Result<Json> update_field(platform::ShellHandle& app, Change change) {
  auto current = read_settings(app);
  if (!current) return make_error(current.error());
  change(*current);
  if (auto saved = save_settings(app, *current); !saved) return make_error(saved.error());
  return Json(true);
}

}  // namespace

Result<Json> read_settings_command(platform::ShellHandle& app) {
  auto current = read_settings(app);
  if (!current) return make_error(current.error());
  return to_json(*current);
}

Result<Json> update_opacity(platform::ShellHandle& app, float opacity) {
  auto current = read_settings(app);
  if (!current) return make_error(current.error());
  // The range is checked after the read, so a failing read is reported first; an out-of-range
  // opacity is never saved.
  if (!opacity_in_range(opacity)) return make_error(std::string(kOpacityRangeError));
  current->opacity = opacity;
  if (auto saved = save_settings(app, *current); !saved) return make_error(saved.error());
  return Json(true);
}

Result<Json> update_blackhole_steps_show(platform::ShellHandle& app, bool show) {
  return update_field(app, [show](Settings& s) { s.blackholeStepsShows = show; });
}

Result<Json> update_content_protected(platform::ShellHandle& app, platform::Window& window, bool enabled) {
  if (auto applied = window.set_content_protected(enabled); !applied) {
    print_stderr_line("Failded to update content protected " + error_debug_form(applied.error()));
    // A refused window answers false rather than an error, and the settings are not touched.
    return Json(false);
  }

  auto current = read_settings(app);
  if (!current) return make_error(current.error());
  current->contentProtected = enabled;
  // The answer tells the page what the window now is (its switch follows only a true), so
  // a failed save is reported here and does not change it.
  if (auto saved = save_settings(app, *current); !saved) print_stderr_line(saved.error());

  // Enabled protection hides the window from the taskbar, keeps it on top and stops minimizing;
  // disabling reverses all three. A failure here comes after protection and the save are already
  // done.
  if (!window.set_skip_taskbar(enabled)) return make_error("Failed to hide app from taskbar!!!");
  if (!window.set_always_on_top(enabled)) return make_error("Failed to set always on top from taskbar!!!");
  if (!window.set_minimizable(!enabled)) return make_error("Failed to toggle window minimizable!");
  return Json(true);
}

}  // namespace tavik::settings
