#pragma once
// Live transcription: the task that a start command launches. Each turn connects to the
// speech service, opens a fresh capture, streams it and reports the recognition events
// on the console and, as TranscriptionEvent messages, to the page. Turns repeat until
// the cancellation token is cancelled; a set-up failure ends the whole transcription.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "audio/audio_capture.h"
#include "audio/speech/cancellation_token.h"
#include "audio/speech/console.h"
#include "audio/speech/reconnect_backoff.h"
#include "audio/speech/speech_connection.h"
#include "audio/speech/speech_events.h"
#include "audio/speech/speech_settings.h"
#include "platform/shell.h"
#include "util/json.h"

namespace tavik::audio {

// The messages pushed to the page.
struct IntrimEvent {
  std::string uuid;
  std::string text;
};
struct FinalEvent {
  std::int64_t timestamp = 0;  // ms since the Unix epoch, UTC
  std::string uuid;
  std::string text;
};
struct ErrorEvent {
  std::string message;
};
struct UnMatchEvent {
  std::string reason = "Unmatched Speech";
};
using TranscriptionEvent = std::variant<IntrimEvent, FinalEvent, ErrorEvent, UnMatchEvent>;

// {"event": <variant>, "data": {...}} with the keys in the order the page expects.
Json to_json(const TranscriptionEvent& event);

// Now, in whole milliseconds since the Unix epoch.
std::int64_t unix_millis_now();

// Everything a transcription needs besides its token and channel.
struct TranscriptionSetup {
  CaptureOpener open_capture;  // system sound or microphone
  std::shared_ptr<Console> console;
  speech::EnvLookup environment = speech::process_environment();
  ReconnectBackoff::Policy backoff{};
  speech::SpeechConnection::Options connection{};
};

// The body of the blocking task: builds a single-threaded run loop and runs the
// transcription on it until it ends.
void run_transcription_thread(CancellationToken token,
                              std::shared_ptr<platform::EventChannel> channel,
                              TranscriptionSetup setup);

// Runs turns until the token is cancelled or a turn fails.
boost::asio::awaitable<void> transcription_task_loop(
    CancellationToken token, std::shared_ptr<platform::EventChannel> channel,
    std::shared_ptr<const TranscriptionSetup> setup);

// How one turn ended.
struct TurnOutcome {
  enum class Kind { StreamEnded, Cancelled, Failed } kind = Kind::StreamEnded;
  bool heard_from_service = false;
  std::string failure;       // for Failed: the line for standard error
  bool tell_page = false;    // for Failed: whether the page can still be told
};

// One turn: connect, open and start the capture, recognise, then handle events until the
// service ends the request or the token is cancelled.
boost::asio::awaitable<TurnOutcome> transcribe(const CancellationToken& token,
                                               platform::EventChannel& channel,
                                               const TranscriptionSetup& setup);

}  // namespace tavik::audio
