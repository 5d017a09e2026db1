#pragma once
// Emits the C++ source that rebuilds the configuration records from constants.

#include <string>

#include "common/png_file.h"
#include "context/application_context.h"

namespace tavik::tools {

// `package_version_text` is the version as written ("0.1.0"): it is parsed again when the
// context is built.
std::string write_context_source(const context::Config& config, const context::PackageInfo& package,
                                 const std::string& package_version_text, const RgbaImage& icon);

}  // namespace tavik::tools
