#pragma once
// The three transcription commands: start_audio_transcription (system sound),
// start_mic_transcription (microphone) and stop_transcription. They share one slot, so
// starting either kind first stops whatever runs. None fails by itself: a transcription
// that cannot set itself up says so on standard error and to the page.

#include <memory>
#include <optional>
#include <string>

#include "audio/audio_capture.h"
#include "audio/speech/console.h"
#include "audio/speech/reconnect_backoff.h"
#include "audio/speech/speech_connection.h"
#include "audio/speech/speech_settings.h"
#include "audio/transcription_slot.h"
#include "platform/command_handlers.h"
#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::audio {

struct TranscriptionSources {
  CaptureOpener system_audio;
  CaptureOpener microphone;
};

struct TranscriptionOptions {
  std::shared_ptr<Console> console = std::make_shared<StandardConsole>();
  speech::EnvLookup environment = speech::process_environment();
  ReconnectBackoff::Policy backoff{};
  speech::SpeechConnection::Options connection{};
};

class TranscriptionCommands {
 public:
  explicit TranscriptionCommands(TranscriptionSources sources, TranscriptionOptions options = {});

  // `device_name` is accepted and not used: capture always takes the current default
  // device. The task runs on the shell's blocking pool (on a thread of its own when no
  // shell is given).
  Result<Json> start_audio_transcription(std::shared_ptr<platform::ShellHandle> app,
                                         std::optional<std::string> device_name,
                                         std::shared_ptr<platform::EventChannel> on_event);
  Result<Json> start_mic_transcription(std::shared_ptr<platform::ShellHandle> app,
                                       std::optional<std::string> device_name,
                                       std::shared_ptr<platform::EventChannel> on_event);
  Result<Json> stop_transcription();

  // For quitting: cancels the running transcription and waits for it to end; later
  // starts start nothing.
  void shut_down();

 private:
  Result<Json> start(const std::shared_ptr<platform::ShellHandle>& app,
                     const CaptureOpener& opener,
                     std::shared_ptr<platform::EventChannel> on_event);

  TranscriptionSources sources_;
  TranscriptionOptions options_;
  TranscriptionSlot slot_;
};

// Fills the three transcription members of `handlers`; they share the commands returned,
// which the program shuts down when it quits.
std::shared_ptr<TranscriptionCommands> install_transcription_commands(AudioCommandHandlers& handlers,
                                                                      TranscriptionSources sources,
                                                                      TranscriptionOptions options = {});

}  // namespace tavik::audio
