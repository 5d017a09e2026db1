#pragma once
// Native dialogs for the page's window.alert() and window.confirm(), and the length limit
// of the native dialogs for all three of alert(), confirm() and prompt(). The shell connects
// this to each web view's "script-dialog" signal:
//
//   g_signal_connect(view, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* d,
//                    gpointer w) -> gboolean { return tavik::platform::show_script_dialog(
//                    d, GTK_WINDOW(w)); }), gtk_window);

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tavik::platform {

// Shows alert and confirm dialogs natively and answers the page when they close. One whose
// text is longer than a native dialog takes is answered at once as dismissed, unseen
// (a prompt too). Returns false for the rest (a prompt within the limit, before-unload)
// so the web view's own handling applies. Main thread only.
bool show_script_dialog(WebKitScriptDialog* dialog, GtkWindow* parent);

}  // namespace tavik::platform
