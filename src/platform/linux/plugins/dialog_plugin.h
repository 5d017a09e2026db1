#pragma once
// The message-dialog plugin and the native dialogs behind the page's alert() and
// confirm().

#include <memory>

#include "platform/shell.h"

namespace tavik::plugins {

std::unique_ptr<platform::Plugin> make_dialog_plugin_instance();

}  // namespace tavik::plugins
