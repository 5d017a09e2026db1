#pragma once
// What a message-dialog request asks for: the text, title, kind and button labels of
// "plugin:dialog|ask", "|confirm" and "|message".

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::plugins {

enum class DialogKind { Info, Warning, Error };

struct MessageDialogSpec {
  std::string message;
  std::string title;
  DialogKind kind = DialogKind::Info;
  std::string ok_label;
  std::optional<std::string> cancel_label;  // none: a single button
};

// How the answer reaches the page: yes/no as a boolean, or null for a plain message.
enum class DialogAnswer { Boolean, Null };

// `default_title` is used when the request names none.
Result<MessageDialogSpec> parse_dialog_request(std::string_view command, const platform::CommandRequest& request,
                                               std::string_view default_title);

DialogAnswer answer_kind(std::string_view command);

}  // namespace tavik::plugins
