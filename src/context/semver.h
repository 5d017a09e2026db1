#pragma once
// Semantic versions ("1.2.3-rc.1+build.5").

#include <string_view>

#include "context/application_context.h"
#include "util/result.h"

namespace tavik::context {

Result<SemVer> parse_semver(std::string_view text);

}  // namespace tavik::context
