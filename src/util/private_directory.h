#pragma once
// A directory only its owner may read: made 0700 when missing, tightened when looser.

#include <filesystem>
#include <functional>
#include <string_view>

#include "util/result.h"

namespace tavik {

// Creates `directory` (and missing parents) with mode 0700. An existing `directory` that
// its group or others may use is set to 0700, and `told` (when given) receives one line
// saying so. Parents that already exist are left as they are.
Result<void> make_private_directory(const std::filesystem::path& directory,
                                    const std::function<void(std::string_view)>& told = {});

}  // namespace tavik
