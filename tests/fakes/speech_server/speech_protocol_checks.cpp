// What the stand-in service checks in what a client sends, and the replies it writes:
// plain text work, apart from the network.
#include <algorithm>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "fake_speech_server_impl.h"

namespace tavik::testing {
namespace {

// True only for exactly 32 lowercase hex digits; uppercase, hyphenated or missing values fail.
bool is_compact_uuid(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// 2024-05-01T09:30:00.123Z: digits where the shape has 'd', the other characters as they are.
bool is_timestamp(std::string_view text) {
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // Cast to unsigned char because isdigit is undefined for negative char values.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// The length of an audio message's header block: its first two bytes, big-endian.
// Nothing when the message is shorter than those two bytes.
std::optional<std::size_t> audio_header_length(const std::string& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  // Example: first byte 0x01 and second 0x02 give a header length of 258.
  return (std::size_t{static_cast<unsigned char>(bytes[0])} << 8) | static_cast<unsigned char>(bytes[1]);
}

}  // namespace

// Splits a header block on CRLF and each line at its first ": ". A repeated name keeps its last
// value, and a non-empty line without ": " goes under "<malformed>" (only the last such line
// survives). Empty lines are skipped, and a last line without CRLF still counts.
std::map<std::string, std::string> read_headers(std::string_view block) {
  std::map<std::string, std::string> headers;
  std::size_t start = 0;
  while (start < block.size()) {
    auto end = block.find("\r\n", start);
    if (end == std::string_view::npos) end = block.size();
    const auto line = block.substr(start, end - start);
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos)
      headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
    else if (!line.empty())
      headers["<malformed>"] = std::string(line);
    // Stepping two past the end also moves past the block when the last line had no CRLF, which
    // ends the loop.
    start = end + 2;
  }
  return headers;
}

// Uses the same header layout the client's text frames use, so the client can parse replies with
// its own header reader; the JSON body is appended unchanged.
std::string reply_message(const ServiceReply& reply, std::string_view request_id) {
  return "Path: " + reply.path + "\r\nX-RequestId: " + std::string(request_id) +
         "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" + reply.body;
}

// True when any byte after the header block is non-zero. A message that is only a header, or whose
// header length overruns it, counts as silence: with a length of 10, a 12-byte message gives
// false.
bool carries_sound(const std::string& bytes) {
  const auto length = audio_header_length(bytes);
  if (!length || bytes.size() <= 2 + *length) return false;
  return bytes.find_first_not_of('\0', 2 + *length) != std::string::npos;
}

// Locked because every session appends here and the list is read from outside the sessions.
void FakeSpeechServer::Impl::violation(std::string text) {
  std::lock_guard lock(mutex);
  violations.push_back(std::move(text));
}

// Records one ObservedConnection per upgrade and returns its position, which the session passes to
// observe and the checks. A failed check only records a violation, so the connection still goes on
// to the WebSocket.
std::size_t FakeSpeechServer::Impl::check_upgrade_request(const UpgradeRequest& request) {
  ObservedConnection seen;
  seen.target = std::string(request.target());
  // The query must match as a whole, so its parameters must come in exactly this order.
  const std::string expected_target =
      std::string(kPath) + "?language=en-GB&format=simple&profanity=masked&storeAudio=false";
  if (seen.target != expected_target) violation("unexpected target " + seen.target);
  seen.key_matches = request["Ocp-Apim-Subscription-Key"] == kTestSubscriptionKey;
  if (!seen.key_matches) violation("wrong or missing subscription key");
  seen.connection_id = std::string(request["X-ConnectionId"]);
  if (!is_compact_uuid(seen.connection_id))
    violation("X-ConnectionId is not a UUID without hyphens: " + seen.connection_id);
  // The index is read under the same lock as the push, so concurrent upgrades get distinct
  // positions.
  std::lock_guard lock(mutex);
  observed.push_back(std::move(seen));
  return observed.size() - 1;
}

// Checks one text frame's headers and, for speech.config, its JSON body; speech.config also sets
// request_id for the audio checks that follow.
void FakeSpeechServer::Impl::check_text(std::size_t index, std::string_view text, std::string& request_id) {
  const auto blank = text.find("\r\n\r\n");
  if (blank == std::string_view::npos) {
    violation("text message without an empty line after its headers");
    return;
  }
  // The block ends with the last header's CRLF and leaves out the empty line.
  auto headers = read_headers(text.substr(0, blank + 2));
  const std::string path = headers["Path"];
  bool first = false;
  observe(index, [&](ObservedConnection& seen) {
    // First means nothing at all, text or audio, was recorded on this connection before this
    // frame.
    first = seen.text_paths.empty() && seen.audio_messages == 0;
    seen.text_paths.push_back(path);
  });
  if (first && path != "speech.config") violation("first message is " + path);
  if (!is_compact_uuid(headers["X-RequestId"])) violation("text message without a request id");
  if (!is_timestamp(headers["X-Timestamp"])) violation("bad X-Timestamp " + headers["X-Timestamp"]);
  if (headers["Content-Type"].empty()) violation("text message without Content-Type");
  if (path == "speech.config") {
    // A later speech.config replaces the id, so audio after it must carry the new one.
    request_id = headers["X-RequestId"];
    observe(index, [&](ObservedConnection& seen) { seen.request_id = request_id; });
    // Parsed without exceptions; invalid JSON shows up as is_discarded and is reported as a
    // missing context.
    const auto body = nlohmann::json::parse(text.substr(blank + 4), nullptr, false);
    if (body.is_discarded() || !body.contains("context") ||
        !body["context"].contains("system") || !body["context"].contains("os") ||
        body["context"]["audio"]["source"]["connectivity"] != "Unknown")
      violation("speech.config body lacks its context");
  }
}

// Splits a binary frame into its two-byte length prefix, its header block and its body. The first
// audio message must be a WAV header of at least 44 bytes; later ones add their body sizes to
// audio_bytes, and an empty body marks the audio as ended.
void FakeSpeechServer::Impl::check_audio(std::size_t index, const std::string& bytes, const std::string& request_id) {
  const auto header_length = audio_header_length(bytes);
  if (!header_length) {
    violation("audio message shorter than its length prefix");
    return;
  }
  const std::size_t length = *header_length;
  // Example: a prefix of 0x00 0x10 needs at least 18 bytes in all.
  if (bytes.size() < 2 + length) {
    violation("audio message shorter than its header length");
    return;
  }
  auto headers = read_headers(std::string_view(bytes).substr(2, length));
  const std::string_view body = std::string_view(bytes).substr(2 + length);
  if (headers["Path"] != "audio") violation("binary message with Path " + headers["Path"]);
  if (request_id.empty()) violation("audio before speech.config");
  if (headers["X-RequestId"] != request_id) violation("audio with another request id");
  if (!is_timestamp(headers["X-Timestamp"])) violation("audio without a good X-Timestamp");
  // This detects any header line that lacked ": ".
  if (headers.count("<malformed>") != 0) violation("malformed audio header line");
  observe(index, [&](ObservedConnection& seen) {
    if (seen.audio_messages == 0) {
      seen.first_audio_is_wav = headers["Content-Type"] == "audio/wav" &&
                                body.substr(0, 4) == "RIFF" && body.size() >= 44;
      if (!seen.first_audio_is_wav) violation("first audio message is not a WAV header");
    } else {
      // The WAV header's bytes are left out of audio_bytes.
      seen.audio_bytes += body.size();
    }
    ++seen.audio_messages;
    if (body.empty()) seen.audio_ended = true;
  });
}

}  // namespace tavik::testing
