#pragma once
// Where and how to reach the speech service, read from the environment at the start of
// every turn: SPEECH_REGION (default "eastus"), SPEECH_KEY (no default), and for tests
// and local use SPEECH_ENDPOINT (a wss:// base replacing the regional address) and
// SPEECH_CA_FILE (one extra trust anchor). The key is never part of any text made here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tavik::audio::speech {

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads the process environment.
EnvLookup process_environment();

inline constexpr std::string_view kDefaultRegion = "eastus";
inline constexpr std::string_view kRecognitionPath =
    "/speech/recognition/conversation/cognitiveservices/v1";
inline constexpr std::string_view kRecognitionQuery =
    "language=en-GB&format=simple&profanity=masked&storeAudio=false";

struct SpeechEndpoint {
  std::string host;    // a name or an IP address, without brackets
  std::string port;    // decimal
  std::string target;  // path and query
  // The Host header value: the host, bracketed when it is an IPv6 address, with the port
  // unless it is 443.
  std::string host_header() const;
};

struct SpeechSettings {
  SpeechEndpoint endpoint;
  std::string subscription_key;
  std::optional<std::string> ca_file;
};

// A DNS label: 1 to 63 letters, digits and hyphens, not starting or ending with one.
bool is_plain_host_label(std::string_view text);

// The regional address of the service.
SpeechEndpoint regional_endpoint(std::string_view region);

// Parses "wss://host[:port][/path]". Without a path the service's own path is used; the
// recognition query is always ours.
Result<SpeechEndpoint> parse_endpoint_base(std::string_view base);

Result<SpeechSettings> read_speech_settings(const EnvLookup& environment);

}  // namespace tavik::audio::speech
