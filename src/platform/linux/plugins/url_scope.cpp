/*
 * Decides whether an address may be opened by glob-matching it against the scope's "url" entries.
 */
#include "platform/linux/plugins/url_scope.h"

#include <string>

namespace tavik::plugins {

// Example: "a*c" on "abc": 'a' matches, then '*' records star=1 and resume=1. 'b' fails against
// 'c', so the star takes 'b' (t=2). 'c' then matches and the pattern is used up: true.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point: linear in practice, no recursion.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<void> check_url_in_scope(std::string_view url, const std::vector<context::ScopeEntry>& scope) {
  for (const auto& entry : scope)
    if (entry.key == "url" && glob_match(entry.value, url)) return {};
  return make_error("Not allowed to open url " + std::string(url));
}

}  // namespace tavik::plugins
