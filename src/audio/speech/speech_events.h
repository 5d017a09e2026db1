#pragma once
// What the speech service tells a recognition, as events: the session, speech detection,
// partial and final results, no match, and errors. Request ids are in the hyphenated form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "audio/speech/speech_messages.h"

namespace tavik::audio::speech {

struct SessionStarted {
  std::string request_id;
};
struct SessionEnded {
  std::string request_id;
};
struct SpeechStartDetected {
  std::uint64_t offset = 0;
};
struct SpeechEndDetected {
  std::uint64_t offset = 0;
};
struct PartialResult {
  std::string text;
  std::string request_id;
};
struct FinalResult {
  std::string text;
  std::string request_id;
};
struct NoMatch {
  std::string request_id;
};
struct SpeechError {
  std::string message;
};

using SpeechEvent = std::variant<SessionStarted, SessionEnded, SpeechStartDetected,
                                 SpeechEndDetected, PartialResult, FinalResult, NoMatch,
                                 SpeechError>;

struct InterpretedMessage {
  std::optional<SpeechEvent> event;  // nothing for messages that carry nothing we use
  bool ends_stream = false;          // turn.end: the request is over
};

// One text message of the service, for the request `request_id` (hyphenated form).
InterpretedMessage interpret_service_message(const SpeechMessage& message,
                                             std::string_view request_id);

// The event a speech.phrase with this RecognitionStatus stands for.
SpeechEvent phrase_event(std::string_view recognition_status, std::string display_text,
                         std::string_view request_id);

}  // namespace tavik::audio::speech
