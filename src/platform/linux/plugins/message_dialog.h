#pragma once
// Native GTK message dialogs, shown without blocking the event loop. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "platform/linux/plugins/dialog_request.h"

namespace tavik::plugins {

// Called once with true when the OK (yes) button was chosen, false otherwise (the other
// button, the window's close button, Escape, or the dialog destroyed with its parent).
using DialogClosed = std::function<void(bool accepted)>;

// Shows a modal dialog over `parent` (may be null) and returns at once.
GtkWidget* show_message_dialog(const MessageDialogSpec& spec, GtkWindow* parent, DialogClosed on_closed);

// The window a dialog for this window label belongs to: the toplevel whose role is the
// label, else the active application window, else the first visible one.
GtkWindow* find_parent_window(std::string_view window_label);

}  // namespace tavik::plugins
