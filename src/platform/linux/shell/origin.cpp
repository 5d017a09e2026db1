/*
 * Parses the scheme, host and port of a URI string by hand, then uses them to recognise the
 * application's origin and to sort navigation targets into allowed, external and refused. Schemes
 * and hosts are lowercased, so every comparison here ignores case.
 */
#include "platform/linux/shell/origin.h"

#include <algorithm>
#include <cctype>

namespace tavik::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A scheme must start with a letter and hold only letters, digits, '+', '-' and '.'; "1http" and
// "" both fail.
bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

std::optional<Origin> parse_origin(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto scheme = uri.substr(0, colon);
  if (!valid_scheme(scheme)) return std::nullopt;
  Origin origin{lower(scheme), {}, {}};
  auto rest = uri.substr(colon + 1);
  // Without "//" there is no authority: "mailto:a@b" gives scheme "mailto" and an empty host.
  if (!rest.starts_with("//")) return origin;
  rest.remove_prefix(2);
  const auto end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, end);
  // Keep user info visible in the host so that "tavik://localhost@evil" never passes.
  if (authority.find('@') != std::string_view::npos) {
    origin.host = lower(authority);
    return origin;
  }
  // A bracketed IPv6 authority keeps any port inside host. Otherwise the text after the last ':'
  // is the port, so "a.b:8080" gives host "a.b" and port "8080".
  if (!authority.starts_with('[')) {
    const auto port_sep = authority.rfind(':');
    if (port_sep != std::string_view::npos) {
      origin.port = std::string(authority.substr(port_sep + 1));
      authority = authority.substr(0, port_sep);
    }
  }
  origin.host = lower(authority);
  return origin;
}

bool is_app_origin(std::string_view uri) {
  const auto origin = parse_origin(uri);
  return origin && origin->scheme == kAppScheme && origin->host == kAppHost &&
         origin->port.empty() && uri.find("//") == origin->scheme.size() + 1;
}

std::string page_address_for_entry(std::string_view entry_url) {
  while (entry_url.starts_with('/')) entry_url.remove_prefix(1);
  if (entry_url == "index.html") entry_url = {};
  return std::string(kAppOrigin) + "/" + std::string(entry_url);
}

NavigationVerdict classify_navigation(std::string_view uri) {
  if (is_app_origin(uri)) return NavigationVerdict::Allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return NavigationVerdict::Allow;
  const auto origin = parse_origin(uri);
  if (!origin) return NavigationVerdict::Refuse;
  const auto& s = origin->scheme;
  if (s == "mailto" || s == "tel") return NavigationVerdict::OpenExternally;
  if ((s == "http" || s == "https") && uri.size() > s.size() + 3 && !origin->host.empty())
    return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

}  // namespace tavik::shell
