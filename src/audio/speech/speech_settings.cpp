/*
 * Turns environment variables into the speech endpoint, the subscription key and an optional CA
 * file. read_speech_settings uses SPEECH_ENDPOINT when it is non-empty and parses it with
 * parse_endpoint_base. Otherwise it builds the regional address from SPEECH_REGION, or the default
 * region, after checking that the region is a single host label. Either way the endpoint's target
 * ends with the fixed recognition query, and the key is checked only after the endpoint, so an
 * endpoint error is reported first. Values come through an EnvLookup, so callers can pass their
 * own table instead of the process environment.
 */
#include "audio/speech/speech_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <boost/asio/ip/address.hpp>

namespace tavik::audio::speech {

namespace {

// An unset or empty variable counts as not given.
std::optional<std::string> non_empty(const EnvLookup& environment, std::string_view name) {
  auto value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool is_port(std::string_view text) {
  // At most five digits, so strtol below cannot overflow a long; the range check then rejects "0"
  // and values such as "70000" or "99999".
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  const long value = std::strtol(std::string(text).c_str(), nullptr, 10);
  return value >= 1 && value <= 65535;
}

// Splits on dots and requires every label to pass is_plain_host_label, so "a..b", ".a" and "a."
// fail on their empty label.
bool is_host_name(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto dot = text.find('.', start);
    // With no dot left, substr with npos takes the rest as the last label; for "ab.cd" the labels
    // are "ab" (start 0, dot 2) and then "cd" (start 3).
    const auto label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!is_plain_host_label(label)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
  return false;
}

std::string endpoint_format_error() {
  return "Runtime error: SPEECH_ENDPOINT must look like wss://host:port/path";
}

}  // namespace

// Each call of the returned lookup reads the variable afresh with getenv and returns its own
// std::string, so later changes to the environment are seen on the next read.
EnvLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string SpeechEndpoint::host_header() const {
  boost::system::error_code ec;
  const auto address = boost::asio::ip::make_address(host, ec);
  // Only text that parses as an IPv6 address is bracketed: host "::1" with port "8443" gives
  // "[::1]:8443", while a name with port "443" gives the bare name.
  std::string header = (!ec && address.is_v6()) ? "[" + host + "]" : host;
  if (port != "443") header += ":" + port;
  return header;
}

bool is_plain_host_label(std::string_view text) {
  if (text.empty() || text.size() > 63) return false;
  if (text.front() == '-' || text.back() == '-') return false;
  // Each byte is passed as unsigned char, because std::isalnum is undefined for negative values
  // other than EOF.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '-';
  });
}

// Does no checking of its own; read_speech_settings checks the region before calling. The port is
// always "443", so host_header leaves it out.
SpeechEndpoint regional_endpoint(std::string_view region) {
  SpeechEndpoint endpoint;
  endpoint.host = std::string(region) + ".stt.speech.microsoft.com";
  endpoint.port = "443";
  endpoint.target = std::string(kRecognitionPath) + "?" + std::string(kRecognitionQuery);
  return endpoint;
}

Result<SpeechEndpoint> parse_endpoint_base(std::string_view base) {
  constexpr std::string_view kScheme = "wss://";
  if (base.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), base.begin(),
                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
    return make_error(endpoint_format_error());
  std::string_view rest = base.substr(kScheme.size());
  // Refusing '?', '#', '@' and spaces keeps the query appended below the only one, and keeps user
  // parts and fragments out of the host and the path.
  if (rest.find_first_of("?#@ ") != std::string_view::npos)
    return make_error(endpoint_format_error());

  const auto slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

  SpeechEndpoint endpoint;
  std::string_view port;
  bool port_given = false;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return make_error(endpoint_format_error());
    endpoint.host = std::string(authority.substr(1, close - 1));
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return make_error(endpoint_format_error());
      port = after.substr(1);
      port_given = true;
    }
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(endpoint.host, ec);
    if (ec || !address.is_v6()) return make_error(endpoint_format_error());
  } else {
    // The first colon starts the port, so an unbracketed IPv6 address such as "::1" leaves an
    // empty host, which is rejected just below.
    const auto colon = authority.find(':');
    endpoint.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      port_given = true;
    }
    boost::system::error_code ec;
    (void)boost::asio::ip::make_address_v4(endpoint.host, ec);
    // The host must be an IPv4 literal or a dotted name made of valid labels.
    if (ec && !is_host_name(endpoint.host)) return make_error(endpoint_format_error());
  }
  if (port_given && !is_port(port)) return make_error(endpoint_format_error());
  endpoint.port = port.empty() ? "443" : std::string(port);

  // A bare host or a lone "/" takes the service path; any other path is kept as written.
  if (path.empty() || path == "/") path = kRecognitionPath;
  endpoint.target = std::string(path) + "?" + std::string(kRecognitionQuery);
  return endpoint;
}

Result<SpeechSettings> read_speech_settings(const EnvLookup& environment) {
  SpeechSettings settings;
  // SPEECH_REGION is read only when SPEECH_ENDPOINT is unset or empty; an empty region also falls
  // back to kDefaultRegion.
  if (auto base = non_empty(environment, "SPEECH_ENDPOINT")) {
    auto endpoint = parse_endpoint_base(*base);
    if (!endpoint) return make_error(endpoint.error());
    settings.endpoint = std::move(endpoint).value();
  } else {
    const std::string region =
        non_empty(environment, "SPEECH_REGION").value_or(std::string(kDefaultRegion));
    // The region becomes part of a host name; anything else could point the key elsewhere.
    if (!is_plain_host_label(region))
      return make_error(
          "Runtime error: SPEECH_REGION must be a plain region name (letters, digits and "
          "hyphens)");
    settings.endpoint = regional_endpoint(region);
  }

  // An empty SPEECH_KEY counts as missing and fails the whole read.
  auto key = non_empty(environment, "SPEECH_KEY");
  if (!key) return make_error("Runtime error: SPEECH_KEY is not set");
  settings.subscription_key = std::move(*key);
  // An empty SPEECH_CA_FILE means no extra file.
  settings.ca_file = non_empty(environment, "SPEECH_CA_FILE");
  return settings;
}

}  // namespace tavik::audio::speech
