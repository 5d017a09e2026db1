#pragma once
// Reads the configuration files into the context's own records, strictly: wrong types,
// unknown fields and values this program cannot honour stop the build.

#include <filesystem>

#include "context/application_context.h"

namespace tavik::tools {

context::Config read_config(const std::filesystem::path& path);
context::PackageInfo read_package_info(const std::filesystem::path& path);

// The PNG of the bundle icon list that serves as the default window icon (the first PNG).
std::filesystem::path default_icon_path(const context::Config& config, const std::filesystem::path& config_dir);

}  // namespace tavik::tools
