#pragma once
// The page's service settings, read from the environment (which the `.env` file may have
// filled) each time a page starts. Unset variables are left out.

#include <array>
#include <string_view>

#include "util/json.h"

namespace tavik {

// USER_POOL_ENDPOINT is optional: it replaces the identity provider's regional address.
inline constexpr std::array<std::string_view, 10> kPageSettingNames = {
    "USER_POOL_ID",          "USER_POOL_CLIENT_ID", "ACCOUNT_API_URL",
    "MAIN_API_URL",          "INTERVIEW_SERVICE_URL", "HELP_SERVICE_URL",
    "CODE_EXECUTION_URL",    "CODE_EXECUTION_KEY",  "SUPPORT_EMAIL",
    "USER_POOL_ENDPOINT"};

Json page_settings_from_environment();

}  // namespace tavik
