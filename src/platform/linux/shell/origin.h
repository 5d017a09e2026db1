#pragma once
// The application's own origin and what a web view may navigate to. Pages are served
// from tavik://localhost; everything the bridge accepts is judged against it.

#include <optional>
#include <string>
#include <string_view>

namespace tavik::shell {

inline constexpr std::string_view kAppScheme = "tavik";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "tavik://localhost";

struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case, empty for schemes without one
  std::string port;    // as written, empty when absent
};

// The origin part of an absolute URI, or nothing when `uri` is not absolute.
std::optional<Origin> parse_origin(std::string_view uri);

// True only for tavik://localhost/... (no user info, no port).
bool is_app_origin(std::string_view uri);

// The address a window entry's url opens: "index.html" is the origin's root,
// "/auth/step1" stays that path.
std::string page_address_for_entry(std::string_view entry_url);

enum class NavigationVerdict {
  Allow,           // stays on the application's origin (or an inert about: page)
  OpenExternally,  // http(s), mailto, tel: handed to the system's default handler
  Refuse,          // anything else goes nowhere
};

NavigationVerdict classify_navigation(std::string_view uri);

}  // namespace tavik::shell
