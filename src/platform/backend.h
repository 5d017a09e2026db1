#pragma once
// Entry points of the platform backend that this build links (platform/linux here).

#include <memory>

#include "platform/shell.h"

namespace tavik::platform {

std::unique_ptr<AppBuilder> make_app_builder();

// The five plugins, registered in this order by the program.
std::unique_ptr<Plugin> make_os_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_log_plugin();
std::unique_ptr<Plugin> make_store_plugin();
std::unique_ptr<Plugin> make_opener_plugin();

}  // namespace tavik::platform
