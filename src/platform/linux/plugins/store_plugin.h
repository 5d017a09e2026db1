#pragma once
// The page's side of the key-value store facility: the 14 "plugin:store|..." commands
// over the shell's store files, each open store known to the page by a resource id.

#include <memory>

#include "platform/shell.h"

namespace tavik::plugins {

std::unique_ptr<platform::Plugin> make_store_plugin_instance();

}  // namespace tavik::plugins
