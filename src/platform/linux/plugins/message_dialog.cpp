/*
 * Shows GTK message dialogs without waiting for them and reports the answer through a callback.
 * show_message_dialog builds the dialog and hands a heap-allocated PendingDialog to the "response"
 * signal. The connection's destroy notify deletes that object, and its destructor answers false if
 * no response came, so the callback runs once. find_parent_window picks the window a dialog should
 * sit over.
 */
#include "platform/linux/plugins/message_dialog.h"

#include <memory>
#include <string>

#include "platform/linux/glib/glib_ptr.h"

namespace tavik::plugins {
namespace {

// Lives as long as the dialog's response handler; answers exactly once, and answers
// "not accepted" if the dialog goes away without a response.
class PendingDialog {
 public:
  explicit PendingDialog(DialogClosed on_closed) : on_closed_(std::move(on_closed)) {}
  PendingDialog(const PendingDialog&) = delete;
  PendingDialog& operator=(const PendingDialog&) = delete;
  // Answers false when finish has not already run, as when the dialog is destroyed together with
  // its parent before any button is chosen.
  ~PendingDialog() { finish(false); }

  void finish(bool accepted) {
    if (!on_closed_) return;
    // The callback is moved out and the member explicitly cleared before the call. A re-entrant
    // finish or the later destructor then finds nothing and cannot answer twice.
    auto callback = std::move(on_closed_);
    on_closed_ = nullptr;
    callback(accepted);
  }

  static void on_response(GtkDialog* dialog, gint response, gpointer data) {
    static_cast<PendingDialog*>(data)->finish(response == GTK_RESPONSE_ACCEPT);
    // finish runs before the destroy, because destroying the dialog can end the connection and
    // free this object.
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }

  static void release(gpointer data, GClosure*) {
    // Takes ownership back from the signal connection, so the PendingDialog is deleted when the
    // connection goes away.
    std::unique_ptr<PendingDialog> owned(static_cast<PendingDialog*>(data));
  }

 private:
  DialogClosed on_closed_;
};

GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return GTK_MESSAGE_WARNING;
    case DialogKind::Error: return GTK_MESSAGE_ERROR;
    // Info and any unnamed value fall through to the information type.
    case DialogKind::Info: break;
  }
  return GTK_MESSAGE_INFO;
}

}  // namespace

GtkWidget* show_message_dialog(const MessageDialogSpec& spec, GtkWindow* parent, DialogClosed on_closed) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(spec.kind), GTK_BUTTONS_NONE, "%s", spec.message.c_str());
  if (!spec.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), spec.title.c_str());
  // The optional second button reports REJECT, which, like Escape or closing the window, counts as
  // not accepted.
  if (spec.cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), spec.cancel_label->c_str(), GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), spec.ok_label.c_str(), GTK_RESPONSE_ACCEPT);
  // OK is the default response.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Without a parent, the dialog is centred on the screen instead.
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  auto pending = std::make_unique<PendingDialog>(std::move(on_closed));
  g_signal_connect_data(dialog, "response", G_CALLBACK(&PendingDialog::on_response), pending.release(),
                        &PendingDialog::release, static_cast<GConnectFlags>(0));
  gtk_widget_show_all(dialog);
  return dialog;
}

GtkWindow* find_parent_window(std::string_view window_label) {
  const glib::GListPtr toplevels(gtk_window_list_toplevels());
  GtkWindow* active = nullptr;
  GtkWindow* visible = nullptr;
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    // Dialogs and non-toplevel windows are skipped, so a new dialog attaches to an application
    // window rather than to a dialog already open.
    if (GTK_IS_DIALOG(window) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    const char* role = gtk_window_get_role(window);
    // A role match returns at once. An empty label never matches, not even a window whose role is
    // empty.
    if (role != nullptr && !window_label.empty() && window_label == role) return window;
    if (active == nullptr && gtk_window_is_active(window)) active = window;
    if (visible == nullptr && gtk_widget_get_visible(GTK_WIDGET(window))) visible = window;
  }
  // With no role match, the first active window is preferred over the first visible one; null if
  // neither exists.
  return active != nullptr ? active : visible;
}

}  // namespace tavik::plugins
