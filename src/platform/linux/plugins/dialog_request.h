#pragma once
// What a message-dialog request asks for: the text, title, kind and button labels of
// "plugin:dialog|ask", "|confirm" and "|message".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::plugins {

// GTK lays a dialog's text out on the main thread, some 20 ms a kilobyte (a megabyte
// held the window for seconds); the page's dialogs ask one short question.
inline constexpr std::size_t kMaxMessageBytes = 2048;
inline constexpr std::size_t kMaxLabelBytes = 256;  // the title and the buttons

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

// Whether a page's own alert(), confirm() or prompt() (with the answer it proposes) is
// short enough to show. A longer one is answered as dismissed, unseen, as a dialog request
// with a longer message is refused.
bool script_dialog_fits(std::string_view message, std::string_view proposed_answer);

}  // namespace tavik::plugins
