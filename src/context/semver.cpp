/*
 * Parses "MAJOR.MINOR.PATCH[-pre][+build]" in stages. Build metadata is split off at the first
 * '+', then the pre-release at the first '-' of what remains. Exactly three dot-separated numbers
 * are then read. Each failing step returns an error that names the input and the reason.
 */
#include "context/semver.h"

#include <cctype>
#include <limits>
#include <optional>
#include <string>

namespace tavik::context {
namespace {

Error semver_error(std::string_view text, std::string_view why) {
  return make_error("Invalid version \"" + std::string(text) + "\": " + std::string(why));
}

// An empty string is not a number.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  // "0" is accepted but "01" is not. The overflow test allows 18446744073709551615 and refuses
  // 18446744073709551616.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric pre-release parts have no leading zero.
bool valid_identifiers(std::string_view s, bool numeric_without_leading_zero) {
  // Splits at each dot. An empty part refuses "1..2" as well as a leading or trailing dot.
  // Pre-release refuses "rc.01", while build metadata accepts "build.01".
  std::size_t start = 0;
  for (;;) {
    const auto dot = s.find('.', start);
    const std::string_view part = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  std::string_view core = text;
  // The '+' must be split off first because build metadata may contain '-'. In "1.0.0+exp-sha.5"
  // the build part is "exp-sha.5" and the core has no dash left.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (!valid_identifiers(version.build, false)) return semver_error(text, "bad build metadata");
  }
  // Only the first dash splits, so "1.0.0-x-y" has the pre-release "x-y".
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    if (!valid_identifiers(version.pre, true)) return semver_error(text, "bad pre-release");
  }
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const auto dot = core.find('.', start);
    if ((i < 2) == (dot == std::string_view::npos)) return semver_error(text, "expected MAJOR.MINOR.PATCH");
    const auto number = parse_number(core.substr(start, dot == std::string_view::npos ? core.npos : dot - start));
    if (!number) return semver_error(text, "bad number");
    *fields[i] = *number;
    start = dot + 1;
  }
  return version;
}

}  // namespace tavik::context
