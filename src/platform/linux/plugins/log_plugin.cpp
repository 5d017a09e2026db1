/*
 * Serves the page's "plugin:log|log" command; LogPlugin rejects any other command name.
 * log_page_record checks the arguments one at a time and returns the first error found. It then
 * builds the message text and the target and writes one record through the shell's logger,
 * answering null on success.
 */
#include "platform/linux/plugins/log_plugin.h"

#include "platform/linux/plugins/plugin_args.h"

namespace tavik::plugins {
namespace {

class LogPlugin final : public platform::Plugin {
 public:
  std::string name() const override { return "log"; }

  void handle(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell) override {
    if (command != "log") {
      request.responder->reject("Command plugin:log|" + std::string(command) + " not found");
      return;
    }
    answer(*request.responder, log_page_record(shell->logger(), request));
  }
};

}  // namespace

Result<Json> log_page_record(platform::Logger& logger, const platform::CommandRequest& request) {
  auto args = PluginArgs::from(request, "log");
  if (!args) return Error{args.error()};

  auto level_value = args->value("level");
  if (!level_value) return Error{level_value.error()};
  // Only integers from 1 to 5 pass, so 0, 6 and 2.5 are refused. The cast below subtracts one, so
  // page level 1 becomes the enum's value 0 and page level 5 its value 4.
  if (!level_value->is_number_integer() || level_value->get<std::int64_t>() < 1 ||
      level_value->get<std::int64_t>() > 5)
    return args->mistyped("level", *level_value, "a log level from 1 (trace) to 5 (error)");
  const auto level = static_cast<platform::LogLevel>(level_value->get<std::int64_t>() - 1);

  auto message = args->string("message");
  if (!message) return Error{message.error()};
  auto location = args->optional_string("location");
  if (!location) return Error{location.error()};
  auto file = args->optional_string("file");
  if (!file) return Error{file.error()};
  auto line = args->optional_integer("line");
  if (!line) return Error{line.error()};
  auto key_values = args->optional_object("keyValues");
  if (!key_values) return Error{key_values.error()};

  std::string text = std::move(message).value();
  // Each string value is appended as " key=value" in the object's iteration order, and null values
  // are skipped. Any other value type fails the whole record before anything is logged. For
  // example, {id: "7"} turns "saved" into "saved id=7".
  if (key_values->has_value()) {
    for (const auto& item : (*key_values)->items()) {
      if (!item.value().is_string() && !item.value().is_null())
        return args->mistyped("keyValues", item.value(), "a map of strings");
      if (item.value().is_string()) text += " " + item.key() + "=" + item.value().get<std::string>();
    }
  }
  std::string target = location->has_value() ? "webview:" + **location : std::string("webview");
  if (file->has_value()) {
    target += "@" + **file;
    if (line->has_value()) target += ":" + std::to_string(**line);
  }
  logger.log(level, target, text);
  return Json(nullptr);
}

std::unique_ptr<platform::Plugin> make_log_plugin_instance() { return std::make_unique<LogPlugin>(); }

}  // namespace tavik::plugins
