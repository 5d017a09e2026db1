/*
 * Splits an absolute URL into scheme, host, optional port, path, query and fragment, and rejects
 * text it cannot place. Parsing slices one string_view of the input. The fragment is cut off
 * first, then the query. What remains is either an authority followed by a path or, for schemes
 * that need no host, the whole path. Scheme and host are stored lower-cased, and every error names
 * the full input and the reason.
 */
#include "context/url.h"

#include <cctype>

namespace tavik::context {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool is_host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' ||
         c == '%';
}

Error url_error(std::string_view text, std::string_view why) {
  return make_error("Invalid URL \"" + std::string(text) + "\": " + std::string(why));
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return url_error(text, "contains whitespace or control characters");

  // The scheme runs to the first colon and must start with a letter, so "1http:x" and ":x" both
  // fail here.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return url_error(text, "missing scheme");
  for (std::size_t i = 0; i < colon; ++i)
    if (!is_scheme_char(text[i])) return url_error(text, "bad scheme");

  Url url;
  url.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // The fragment is split off before the query, so in "a:b#c?d" the fragment is "c?d" and the
  // query stays empty.
  const auto hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const auto question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  // These schemes must be followed by "//host". Any other scheme without "//", such as "mailto:x",
  // keeps everything after the colon as its path.
  const bool needs_authority = url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" ||
                               url.scheme == "wss" || url.scheme == "ftp";
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (authority.find('@') != std::string_view::npos) return url_error(text, "user information is not supported");
    std::string_view host = authority;
    // A bracketed host keeps its brackets, and only a ':' port may follow the closing bracket, as
    // in "[::1]:80".
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return url_error(text, "unclosed IPv6 address");
      host = authority.substr(0, close + 1);
      authority.remove_prefix(close + 1);
      if (!authority.empty() && authority.front() != ':') return url_error(text, "bad authority");
    } else {
      // The last colon starts the port, so "h:8080" gives host "h" and leaves ":8080" in
      // authority. With no colon, authority becomes empty and no port is set.
      const auto port_colon = authority.rfind(':');
      host = authority.substr(0, port_colon);
      authority = port_colon == std::string_view::npos ? std::string_view{} : authority.substr(port_colon);
      for (char c : host)
        if (!is_host_char(c)) return url_error(text, "bad host");
    }
    if (host.empty()) return url_error(text, "empty host");
    url.host = lower(host);
    if (!authority.empty()) {
      const std::string_view digits = authority.substr(1);
      // Allowing at most five digits keeps the accumulation within unsigned range, so "99999" is
      // read whole and then fails the 65535 check.
      if (digits.empty() || digits.size() > 5) return url_error(text, "bad port");
      unsigned value = 0;
      for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return url_error(text, "bad port");
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
      if (value > 65535) return url_error(text, "port out of range");
      url.port = static_cast<std::uint16_t>(value);
    }
  } else {
    if (needs_authority) return url_error(text, "missing host");
    url.path = std::string(rest);
  }
  return url;
}

}  // namespace tavik::context
