#pragma once
// The opener's scope: which addresses may be handed to the system's default handler.

#include <string_view>
#include <vector>

#include "context/application_context.h"
#include "util/result.h"

namespace tavik::plugins {

// Glob match over the whole text: '*' matches any run of characters, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);

// Succeeds when one "url" entry of the scope matches; otherwise fails with
// "Not allowed to open url " + url.
Result<void> check_url_in_scope(std::string_view url, const std::vector<context::ScopeEntry>& scope);

}  // namespace tavik::plugins
