/*
 * Turns the service's text messages into speech events. The Path header chooses the kind, and a
 * JSON body, parsed only for the four paths that need one, supplies offsets, text or a recognition
 * status. Every malformed message becomes a SpeechError event rather than a failed result, and
 * only turn.end marks the stream as ended.
 */
#include "audio/speech/speech_events.h"

#include "util/json.h"

namespace tavik::audio::speech {

namespace {

std::string parse_failure(std::string_view path, std::string_view detail) {
  return "Failed to parse response from server: " + std::string(path) + ": " + std::string(detail);
}

Result<Json> parse_body(std::string_view path, const std::string& body) {
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return make_error(parse_failure(path, "the body is not a JSON object"));
  return parsed;
}

Result<std::uint64_t> offset_of(std::string_view path, const Json& body) {
  const auto found = body.find("Offset");
  // A negative or fractional Offset is rejected, not converted.
  if (found == body.end() || !found->is_number_unsigned())
    return make_error(parse_failure(path, "Offset is missing or not an unsigned integer"));
  return found->get<std::uint64_t>();
}

Result<std::string> text_of(std::string_view path, const Json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string())
    return make_error(parse_failure(path, std::string(key) + " is missing or not a string"));
  return found->get<std::string>();
}

InterpretedMessage error_event(std::string message) {
  // Error events leave ends_stream false.
  return {SpeechError{std::move(message)}, false};
}

}  // namespace

SpeechEvent phrase_event(std::string_view status, std::string display_text,
                         std::string_view request_id) {
  if (status == "Success") return FinalResult{std::move(display_text), std::string(request_id)};
  // These four statuses all report NoMatch rather than an error.
  if (status == "NoMatch" || status == "InitialSilenceTimeout" || status == "BabbleTimeout" ||
      status == "EndOfDictation")
    return NoMatch{std::string(request_id)};
  if (status == "TooManyRequests") return SpeechError{"Rate limited"};
  if (status == "Error") return SpeechError{"Runtime error: the service could not recognize the audio"};
  // An unlisted status such as "Foo" still yields an event, an error naming it, so no phrase is
  // dropped silently.
  return SpeechError{"Invalid response from server: unknown recognition status " +
                     std::string(status)};
}

InterpretedMessage interpret_service_message(const SpeechMessage& message,
                                             std::string_view request_id) {
  const auto path_header = message.header("Path");
  if (!path_header) return error_event("Invalid response from server: message without a Path");
  const std::string path(*path_header);

  // The Path value is compared case-sensitively, though the header name itself is found without
  // case.
  if (path == "turn.start") return {SessionStarted{std::string(request_id)}, false};
  if (path == "turn.end") return {SessionEnded{std::string(request_id)}, true};

  const bool start = path == "speech.startDetected";
  const bool end = path == "speech.endDetected";
  const bool hypothesis = path == "speech.hypothesis";
  const bool phrase = path == "speech.phrase";
  // Other paths give an empty event, which next_event skips.
  if (!start && !end && !hypothesis && !phrase) return {};  // e.g. speech.fragment

  auto body = parse_body(path, message.body);
  if (!body) return error_event(body.error());

  if (start || end) {
    auto offset = offset_of(path, *body);
    if (!offset) return error_event(offset.error());
    if (start) return {SpeechStartDetected{*offset}, false};
    return {SpeechEndDetected{*offset}, false};
  }
  if (hypothesis) {
    auto text = text_of(path, *body, "Text");
    if (!text) return error_event(text.error());
    return {PartialResult{std::move(text).value(), std::string(request_id)}, false};
  }
  auto status = text_of(path, *body, "RecognitionStatus");
  if (!status) return error_event(status.error());
  std::string display_text;
  // DisplayText is required only for Success; other statuses pass an empty text that phrase_event
  // does not use.
  if (*status == "Success") {
    auto text = text_of(path, *body, "DisplayText");
    if (!text) return error_event(text.error());
    display_text = std::move(text).value();
  }
  return {phrase_event(*status, std::move(display_text), request_id), false};
}

}  // namespace tavik::audio::speech
