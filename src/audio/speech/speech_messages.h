#pragma once
// The framing of the speech service's WebSocket messages. A text message is header lines
// ("Name: value", each ended by CRLF), an empty line and the body. A binary message is a
// 2-byte big-endian length of its header lines, the header lines, then the audio bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tavik::audio::speech {

struct MessageHeader {
  std::string name;
  std::string value;
};

struct SpeechMessage {
  std::vector<MessageHeader> headers;
  std::string body;  // text, or the audio bytes of a binary message
  // The first header of that name, compared without case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// ISO-8601 UTC with milliseconds: 2024-05-01T09:30:00.123Z.
std::string iso8601_utc(std::chrono::system_clock::time_point when);

std::string make_text_message(std::string_view path, std::string_view request_id,
                              std::string_view timestamp, std::string_view content_type,
                              std::string_view body);

// `first` adds "Content-Type: audio/wav": the first audio message of a request carries the
// WAV header. An empty `audio` tells the service that the audio has ended.
std::vector<std::uint8_t> make_audio_message(std::string_view request_id,
                                             std::string_view timestamp, bool first,
                                             std::span<const std::uint8_t> audio);

Result<SpeechMessage> parse_text_message(std::string_view text);

}  // namespace tavik::audio::speech
