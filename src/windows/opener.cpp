/*
 * Drives one window switch: it logs, looks up the wanted label, and either builds a window from a
 * copy of the context's configuration entry or shows and focuses the existing one. Only then does
 * it ask the other label's window to close, where a missing window counts as success. Each failure
 * returns early with the opener's text, so the other window stays open when the wanted one could
 * not be opened.
 */
#include "windows/opener.h"

#include <string>

#include "util/console.h"

namespace tavik::windows {

Result<void> request_close(platform::ShellHandle& app, std::string_view label, bool absent_is_error) {
  const auto window = app.get_window(label);
  if (!window) {
    if (absent_is_error) return make_error("Window not found");
    return {};
  }
  if (auto closed = window->close(); !closed) return make_error("Failed to close window: " + closed.error());
  return {};
}

Result<void> open_window(platform::ShellHandle& app, const OpenerTexts& t) {
  auto& log = app.logger();
  log.info(t.log_target, t.opening);

  const auto existing = app.get_window(t.label);
  if (t.print_lookup) {
    print_stdout_line(std::string(t.label) + "_window: " +
                      (existing ? "Some(" + existing->debug_description() + ")" : std::string("None")));
  }

  if (!existing) {
    log.info(t.log_target, t.creating);
    const auto* entry = app.context().window(t.label);
    if (entry == nullptr) return make_error(std::string(t.create_failed));
    const context::WindowConfiguration copy = *entry;
    auto builder = app.window_builder(copy);
    // Either an error result or an empty builder counts as a creation failure.
    if (!builder || !*builder) return make_error(std::string(t.create_failed));
    auto built = (*builder)->build();
    if (!built || !*built) return make_error(std::string(t.build_failed));
    // The entry declares it visible and focused; the opener leaves that to the shell.
  } else {
    log.info(t.log_target, t.already_exists);
    if (auto shown = existing->show(); !shown) return make_error(std::string(t.show_failed) + shown.error());
    if (auto focused = existing->set_focus(); !focused)
      return make_error(std::string(t.focus_failed) + focused.error());
  }

  return request_close(app, t.other_label, false);
}

}  // namespace tavik::windows
