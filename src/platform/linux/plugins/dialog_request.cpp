/*
 * Turns a dialog command's arguments into a MessageDialogSpec. It stops at the first bad argument
 * with an error that names the argument's key. Alongside that, it tells which answer each command
 * produces and checks whether a script dialog's texts stay within the message limit.
 */
#include "platform/linux/plugins/dialog_request.h"

#include <optional>
#include <string>

#include "platform/linux/plugins/plugin_args.h"

namespace tavik::plugins {

Result<MessageDialogSpec> parse_dialog_request(std::string_view command, const platform::CommandRequest& request,
                                               std::string_view default_title) {
  auto args = PluginArgs::from(request, command);
  if (!args) return Error{args.error()};
  MessageDialogSpec spec;
  // Limits count bytes, not characters: ten characters of three bytes each make 30 bytes.
  const auto too_long = [&](std::string_view key, const std::string& text, std::size_t limit) -> std::optional<Error> {
    if (text.size() <= limit) return std::nullopt;
    return args->invalid(key, "longer than " + std::to_string(limit) + " bytes");
  };

  auto message = args->string("message");
  if (!message) return Error{message.error()};
  spec.message = std::move(message).value();
  if (auto error = too_long("message", spec.message, kMaxMessageBytes)) return *error;

  auto title = args->optional_string("title");
  if (!title) return Error{title.error()};
  // A missing title falls back to the product name, and that fallback is held to the label limit
  // too.
  spec.title = title->value_or(std::string(default_title));
  if (auto error = too_long("title", spec.title, kMaxLabelBytes)) return *error;

  auto kind = args->optional_string("kind");
  if (!kind) return Error{kind.error()};
  // Without a kind argument, spec.kind keeps its default value.
  if (kind->has_value()) {
    if (**kind == "info") spec.kind = DialogKind::Info;
    else if (**kind == "warning") spec.kind = DialogKind::Warning;
    else if (**kind == "error") spec.kind = DialogKind::Error;
    else return args->invalid("kind", "unknown dialog kind \"" + **kind + "\", expected info, warning or error");
  }

  // ask gives Yes and No, confirm gives Ok and Cancel, and message gives only Ok. For message, any
  // cancelLabel argument is ignored and no cancel label is set.
  const bool yes_no = command == "ask";
  const bool single = command == "message";
  auto ok_label = args->optional_string("okLabel");
  if (!ok_label) return Error{ok_label.error()};
  spec.ok_label = ok_label->value_or(yes_no ? "Yes" : "Ok");
  if (auto error = too_long("okLabel", spec.ok_label, kMaxLabelBytes)) return *error;
  if (!single) {
    auto cancel_label = args->optional_string("cancelLabel");
    if (!cancel_label) return Error{cancel_label.error()};
    spec.cancel_label = cancel_label->value_or(yes_no ? "No" : "Cancel");
    if (auto error = too_long("cancelLabel", *spec.cancel_label, kMaxLabelBytes)) return *error;
  }
  return spec;
}

DialogAnswer answer_kind(std::string_view command) {
  return command == "message" ? DialogAnswer::Null : DialogAnswer::Boolean;
}

// Both the message and the proposed answer are held to the message limit.
bool script_dialog_fits(std::string_view message, std::string_view proposed_answer) {
  return message.size() <= kMaxMessageBytes && proposed_answer.size() <= kMaxMessageBytes;
}

}  // namespace tavik::plugins
