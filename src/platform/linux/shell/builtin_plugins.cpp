/*
 * Answers the built-in plugin commands a page sends, each through the request's responder.
 * handle() picks a plugin handler by name. Window and webview commands act on the window named by
 * a label argument, or on the caller's own; app reports package details; event keeps a listener
 * counter. Path commands run on a task spawned through the shell, with the request moved into it.
 * Any command without a branch is rejected as not available, naming plugin:<plugin>|<command>.
 */
#include "platform/linux/shell/builtin_plugins.h"

#include <array>
#include <filesystem>

#include "platform/linux/shell/window_state.h"

namespace tavik::shell {
namespace {

using platform::CommandRequest;
using platform::ShellHandle;
using platform::Window;

// provides() claims all nine names, yet handle() has branches only for window, webview, app,
// event, path and resources close. image, menu, tray and the other resources commands are answered
// as not available.
constexpr std::array<std::string_view, 9> kPlugins{
    "window", "webview", "app", "event", "path", "image", "menu", "tray", "resources"};

// key_of("window", "close") gives "plugin:window|close".
std::string key_of(std::string_view plugin, std::string_view command) {
  return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

// For example: invalid args `label` for command `show` of plugin window: expected a string, found
// number.
std::string invalid_args(std::string_view plugin, std::string_view command, std::string_view key,
                         std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "` of plugin " + std::string(plugin) + ": " + std::string(reason);
}

// Null when the request carried a bytes payload instead of JSON args.
const Json* args_object(const CommandRequest& request) {
  return std::get_if<Json>(&request.args);
}

// An optional string argument; an error text when present with another type.
Result<std::optional<std::string>> string_arg(const CommandRequest& request,
                                              std::string_view plugin, std::string_view command,
                                              const std::string& key) {
  const Json* args = args_object(request);
  if (args == nullptr)
    return make_error(invalid_args(plugin, command, key, "the call used a bytes payload"));
  const auto it = args->find(key);
  // A missing or null argument is no value rather than an error, so callers fall back to a
  // default.
  if (it == args->end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string())
    return make_error(invalid_args(plugin, command, key, "expected a string, found " +
                                                             std::string(it->type_name())));
  return std::optional<std::string>{it->get<std::string>()};
}

// A successful Result<void> resolves with JSON null.
void answer(CommandRequest& request, const Result<void>& result) {
  if (result.ok()) request.responder->resolve(nullptr);
  else request.responder->reject(result.error());
}

template <class T>
void answer(CommandRequest& request, const Result<T>& result) {
  // The value must be convertible to Json.
  if (result.ok()) request.responder->resolve(Json(result.value()));
  else request.responder->reject(result.error());
}

void unavailable(CommandRequest& request, std::string_view plugin, std::string_view command) {
  request.responder->reject(key_of(plugin, command) + " is not available in this application");
}

// known tells an unknown command apart from an answer that is itself null; is_enabled answers true
// whatever the state.
Json window_query(const WindowState& s, std::string_view command, bool* known) {
  *known = true;
  if (command == "title") return s.title;
  if (command == "is_visible") return s.visible;
  if (command == "is_focused") return s.focused;
  if (command == "is_maximized") return s.maximized;
  if (command == "is_minimized") return s.minimized;
  if (command == "is_fullscreen") return s.fullscreen;
  if (command == "is_decorated") return s.decorated;
  if (command == "is_resizable") return s.resizable;
  if (command == "is_maximizable") return s.maximizable;
  if (command == "is_closable") return s.closable;
  if (command == "is_always_on_top") return s.always_on_top;
  if (command == "is_enabled") return true;
  if (command == "scale_factor") return s.scale_factor;
  if (command == "inner_size") return Json{{"width", s.inner_width}, {"height", s.inner_height}};
  if (command == "outer_size") return Json{{"width", s.outer_width}, {"height", s.outer_height}};
  *known = false;
  return nullptr;
}

}  // namespace

BuiltinPlugins::BuiltinPlugins(std::string shell_version)
    : shell_version_(std::move(shell_version)) {}

bool BuiltinPlugins::provides(std::string_view plugin) const {
  for (const auto p : kPlugins)
    if (p == plugin) return true;
  return false;
}

void BuiltinPlugins::handle(std::string_view plugin, std::string_view command,
                            CommandRequest& request, const std::shared_ptr<ShellHandle>& shell) {
  if (plugin == "window") return window(command, request, shell);
  if (plugin == "webview") return webview(command, request, shell);
  if (plugin == "app") return app(command, request, shell);
  if (plugin == "event") return event(command, request);
  if (plugin == "path") {
    // Path arithmetic over a page-sized string takes long enough to stall the window.
    return shell->spawn([command = std::string(command), request = std::move(request)]() mutable {
      path(command, request);
    });
  }
  // close resolves with null and does nothing else.
  if (plugin == "resources" && command == "close") return request.responder->resolve(nullptr);
  unavailable(request, plugin, command);
}

void BuiltinPlugins::window(std::string_view command, CommandRequest& request,
                            const std::shared_ptr<ShellHandle>& shell) {
  if (command == "get_all_windows") {
    // A shell that is not a WindowDirectory answers an empty array rather than an error.
    auto* directory = dynamic_cast<WindowDirectory*>(shell.get());
    Json labels = Json::array();
    if (directory != nullptr)
      for (auto& label : directory->window_labels()) labels.push_back(std::move(label));
    return request.responder->resolve(std::move(labels));
  }

  auto label = string_arg(request, "window", command, "label");
  if (!label.ok()) return request.responder->reject(label.error());
  // With no label argument, the caller's own window is the target.
  const std::string target = label->value_or(request.window_label);
  const std::shared_ptr<Window> window = shell->get_window(target);
  if (!window) return request.responder->reject("window not found: " + target);

  // Each action answers with the window's own Result: null on success, its error text otherwise.
  if (command == "close") return answer(request, window->close());
  if (command == "show") return answer(request, window->show());
  if (command == "hide") return answer(request, window->hide());
  if (command == "set_focus") return answer(request, window->set_focus());
  if (command == "maximize") return answer(request, window->maximize());
  if (command == "unmaximize") return answer(request, window->unmaximize());
  if (command == "minimize") return answer(request, window->minimize());
  // Both names toggle and are answered the same way.
  if (command == "toggle_maximize" || command == "internal_toggle_maximize")
    return answer(request, window->toggle_maximize());
  if (command == "start_dragging") return answer(request, window->start_dragging());
  if (command == "is_minimizable") return answer(request, window->is_minimizable());
  if (command == "set_skip_taskbar") {
    const Json* args = args_object(request);
    const auto value = args->find("value");
    if (value == args->end() || !value->is_boolean())
      return request.responder->reject(
          invalid_args("window", command, "value", "expected a boolean"));
    return answer(request, window->set_skip_taskbar(value->get<bool>()));
  }

  // Queries run only on windows that expose WindowStateSource. The state is read before the
  // command is matched, so a failed read rejects even an unknown command with the read's error.
  if (auto* source = dynamic_cast<WindowStateSource*>(window.get())) {
    bool known = false;
    const auto state = source->state();
    if (!state.ok()) return request.responder->reject(state.error());
    Json value = window_query(state.value(), command, &known);
    if (known) return request.responder->resolve(std::move(value));
  }
  unavailable(request, "window", command);
}

void BuiltinPlugins::webview(std::string_view command, CommandRequest& request,
                             const std::shared_ptr<ShellHandle>& shell) {
  if (command == "get_all_webviews") {
    auto* directory = dynamic_cast<WindowDirectory*>(shell.get());
    // One entry per window, its web view carrying the window's label in both fields.
    Json views = Json::array();
    if (directory != nullptr)
      for (const auto& label : directory->window_labels())
        views.push_back(Json{{"label", label}, {"windowLabel", label}});
    return request.responder->resolve(std::move(views));
  }
  // Only close, hide and show act on a web view; any other command is answered as unavailable
  // before a label is read.
  if (command != "webview_close" && command != "webview_hide" && command != "webview_show")
    return unavailable(request, "webview", command);

  // Each window carries exactly one web view under the window's own label.
  auto label = string_arg(request, "webview", command, "label");
  if (!label.ok()) return request.responder->reject(label.error());
  // Defaults to the caller's web view label, which is also a window label.
  const std::string target = label->value_or(request.webview_label);
  const auto window = shell->get_window(target);
  if (!window) return request.responder->reject("webview not found: " + target);
  if (command == "webview_close") return answer(request, window->close());
  if (command == "webview_hide") return answer(request, window->hide());
  // Only webview_show reaches here.
  answer(request, window->show());
}

void BuiltinPlugins::app(std::string_view command, CommandRequest& request,
                         const std::shared_ptr<ShellHandle>& shell) {
  const auto& ctx = shell->context();
  const auto& v = ctx.package_info.version;
  // Example: 1, 4 and 2 with pre "beta.1" and build "7" give "1.4.2-beta.1+7"; an empty pre or
  // build adds nothing.
  if (command == "version") {
    std::string text = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                       std::to_string(v.patch);
    if (!v.pre.empty()) text += "-" + v.pre;
    if (!v.build.empty()) text += "+" + v.build;
    return request.responder->resolve(text);
  }
  if (command == "name") return request.responder->resolve(ctx.package_info.name);
  if (command == "identifier") return request.responder->resolve(ctx.config.identifier);
  if (command == "shell_version") return request.responder->resolve(shell_version_);
  if (command == "bundle_type") return request.responder->resolve(nullptr);
  unavailable(request, "app", command);
}

// Each listen answers the current counter value and then increments it, so ids differ within one
// BuiltinPlugins. unlisten and both emits resolve null without effect.
void BuiltinPlugins::event(std::string_view command, CommandRequest& request) {
  // The core emits no events of its own, so listeners are accepted and never called.
  if (command == "listen") return request.responder->resolve(next_listener_id_++);
  if (command == "unlisten" || command == "emit" || command == "emit_to")
    return request.responder->resolve(nullptr);
  unavailable(request, "event", command);
}

void BuiltinPlugins::path(std::string_view command, CommandRequest& request) {
  namespace fs = std::filesystem;
  if (command == "join") {
    const Json* args = args_object(request);
    // A bytes payload or a missing paths argument reads as a null Json and fails the array check.
    const auto paths = args == nullptr ? Json() : args->value("paths", Json());
    if (!paths.is_array())
      return request.responder->reject(
          invalid_args("path", command, "paths", "expected an array of strings"));
    fs::path joined;
    // std::filesystem's /= replaces the path so far when a part is absolute, so ["a", "/x", "y"]
    // gives "/x/y". ["a", "../b"] normalizes to "b".
    for (const auto& part : paths) {
      if (!part.is_string())
        return request.responder->reject(
            invalid_args("path", command, "paths", "expected an array of strings"));
      joined /= part.get<std::string>();
    }
    return request.responder->resolve(joined.lexically_normal().string());
  }
  if (command == "dirname" || command == "basename" || command == "extname" ||
      command == "normalize" || command == "is_absolute") {
    auto arg = string_arg(request, "path", command, "path");
    if (!arg.ok()) return request.responder->reject(arg.error());
    if (!arg->has_value())
      return request.responder->reject(invalid_args("path", command, "path", "missing"));
    // Examples: dirname of "a/b.txt" is "a"; basename of "a/b/" is empty, since the path ends in a
    // separator.
    const fs::path p(**arg);
    if (command == "dirname") return request.responder->resolve(p.parent_path().string());
    if (command == "basename") return request.responder->resolve(p.filename().string());
    if (command == "extname") {
      // extension() keeps only the part after the last dot: "x.tar.gz" answers "gz", while "file"
      // and ".bashrc" have no extension and are rejected.
      const auto ext = p.extension().string();
      if (ext.empty()) return request.responder->reject("the path has no extension");
      return request.responder->resolve(ext.substr(1));
    }
    if (command == "normalize") return request.responder->resolve(p.lexically_normal().string());
    return request.responder->resolve(p.is_absolute());
  }
  // resolve and resolve_directory would expose the user's directories to the page.
  unavailable(request, "path", command);
}

}  // namespace tavik::shell
