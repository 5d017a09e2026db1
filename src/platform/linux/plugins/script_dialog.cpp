#include "platform/linux/plugins/script_dialog.h"

#include <memory>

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

}  // namespace

bool show_script_dialog(WebKitScriptDialog* dialog, GtkWindow* parent) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return false;

  plugins::MessageDialogSpec spec;
  const char* message = webkit_script_dialog_get_message(dialog);
  spec.message = message != nullptr ? message : "";
  const char* title = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
  spec.title = title != nullptr ? title : "";
  spec.ok_label = "Ok";
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) spec.cancel_label = "Cancel";

  auto held = std::make_shared<ScriptDialogRef>(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  plugins::show_message_dialog(spec, parent, [held, confirm](bool accepted) {
    if (confirm) webkit_script_dialog_confirm_set_confirmed(held->get(), accepted);
    webkit_script_dialog_close(held->get());
  });
  return true;
}

}  // namespace tavik::platform
