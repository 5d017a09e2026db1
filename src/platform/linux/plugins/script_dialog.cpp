#include "platform/linux/plugins/script_dialog.h"

#include <memory>
#include <string_view>

#include "platform/linux/plugins/dialog_request.h"
#include "platform/linux/plugins/message_dialog.h"

namespace tavik::platform {
namespace {

// Keeps the web view's dialog alive until the native one has answered it.
class ScriptDialogRef {
 public:
  explicit ScriptDialogRef(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}
  ScriptDialogRef(const ScriptDialogRef&) = delete;
  ScriptDialogRef& operator=(const ScriptDialogRef&) = delete;
  ~ScriptDialogRef() { webkit_script_dialog_unref(dialog_); }
  WebKitScriptDialog* get() const { return dialog_; }

 private:
  WebKitScriptDialog* dialog_;
};

std::string_view text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

bool show_script_dialog(WebKitScriptDialog* dialog, GtkWindow* parent) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  const bool prompt = type == WEBKIT_SCRIPT_DIALOG_PROMPT;
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && !confirm && !prompt) return false;

  const std::string_view message = text_or_empty(webkit_script_dialog_get_message(dialog));
  const std::string_view proposed = prompt ? text_or_empty(webkit_script_dialog_prompt_get_default_text(dialog)) : "";
  if (!plugins::script_dialog_fits(message, proposed)) {
    // Dismissed unseen: confirm() answers false, prompt() null (no text set). Handled
    // within the signal, the dialog is answered when the web view releases it.
    if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return true;
  }
  if (prompt) return false;  // the web view's own dialog, which has the entry a prompt needs

  plugins::MessageDialogSpec spec;
  spec.message = message;
  const char* title = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
  spec.title = title != nullptr ? title : "";
  spec.ok_label = "Ok";
  if (confirm) spec.cancel_label = "Cancel";

  auto held = std::make_shared<ScriptDialogRef>(dialog);
  plugins::show_message_dialog(spec, parent, [held, confirm](bool accepted) {
    if (confirm) webkit_script_dialog_confirm_set_confirmed(held->get(), accepted);
    webkit_script_dialog_close(held->get());
  });
  return true;
}

}  // namespace tavik::platform
