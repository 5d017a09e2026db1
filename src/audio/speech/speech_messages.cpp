/*
 * Builds and parses the service's message framing. Text messages are CRLF-ended header lines, a
 * blank line and a body; binary audio messages carry a two-byte length prefix before their header
 * lines. Both carry millisecond UTC timestamps. Parsing keeps the headers in order, and header()
 * then finds a name without regard to case.
 */
#include "audio/speech/speech_messages.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>

namespace tavik::audio::speech {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           // Bytes pass through unsigned char so tolower gets a valid argument for non-ASCII
           // bytes.
           return std::tolower(x) == std::tolower(y);
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void append_header(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(": ").append(value).append("\r\n");
}

Result<std::vector<MessageHeader>> parse_header_lines(std::string_view block) {
  std::vector<MessageHeader> headers;
  while (!block.empty()) {
    const auto end = block.find("\r\n");
    const auto line = block.substr(0, end);
    // The last line may lack its CRLF; it is still parsed, and the loop then ends.
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
    // Empty lines are skipped, so stray CRLFs inside the header block are harmless.
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
      return make_error("header line without a name: " + std::string(line.substr(0, 64)));
    // Only the first colon splits, so a value such as "a:b" keeps its colon; spaces and tabs are
    // trimmed from both name and value.
    headers.push_back({std::string(trim(line.substr(0, colon))),
                       std::string(trim(line.substr(colon + 1)))});
  }
  return headers;
}

}  // namespace

std::optional<std::string_view> SpeechMessage::header(std::string_view name) const {
  for (const auto& header : headers)
    if (same_name(header.name, name)) return std::string_view(header.value);
  return std::nullopt;
}

std::string iso8601_utc(std::chrono::system_clock::time_point when) {
  const auto millis =
      std::chrono::floor<std::chrono::milliseconds>(when.time_since_epoch()).count();
  // Rounds toward negative infinity before the epoch: -1 ms gives whole_seconds -1 and fraction
  // 999, so the text reads 23:59:59.999 of the previous day.
  const auto whole_seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
  const auto fraction = static_cast<int>(millis - whole_seconds * 1000);
  const auto seconds = static_cast<std::time_t>(whole_seconds);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                fraction);
  return text;
}

std::string make_text_message(std::string_view path, std::string_view request_id,
                              std::string_view timestamp, std::string_view content_type,
                              std::string_view body) {
  std::string message;
  message.reserve(160 + body.size());
  append_header(message, "Path", path);
  append_header(message, "X-RequestId", request_id);
  append_header(message, "X-Timestamp", timestamp);
  append_header(message, "Content-Type", content_type);
  // The blank line is this CRLF following the last header's own CRLF.
  message.append("\r\n").append(body);
  return message;
}

std::vector<std::uint8_t> make_audio_message(std::string_view request_id,
                                             std::string_view timestamp, bool first,
                                             std::span<const std::uint8_t> audio) {
  std::string headers;
  append_header(headers, "Path", "audio");
  append_header(headers, "X-RequestId", request_id);
  append_header(headers, "X-Timestamp", timestamp);
  if (first) append_header(headers, "Content-Type", "audio/wav");

  std::vector<std::uint8_t> message;
  message.reserve(2 + headers.size() + audio.size());
  // The prefix counts header bytes only, high byte first; e.g. 300 bytes of headers give 0x01
  // 0x2C.
  message.push_back(static_cast<std::uint8_t>(headers.size() >> 8));
  message.push_back(static_cast<std::uint8_t>(headers.size() & 0xFF));
  message.insert(message.end(), headers.begin(), headers.end());
  message.insert(message.end(), audio.begin(), audio.end());
  return message;
}

Result<SpeechMessage> parse_text_message(std::string_view text) {
  const auto blank = text.find("\r\n\r\n");
  if (blank == std::string_view::npos) return make_error("message without an end of headers");
  auto headers = parse_header_lines(text.substr(0, blank));
  if (!headers) return make_error(headers.error());
  // The body starts after the four bytes of the blank line, and everything after it, even further
  // CRLFs, is body.
  return SpeechMessage{std::move(headers).value(), std::string(text.substr(blank + 4))};
}

}  // namespace tavik::audio::speech
