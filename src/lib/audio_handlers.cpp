#include "lib/audio_handlers.h"

#include "audio/capture.h"
#include "audio/device_commands.h"
#include "audio/transcription_commands.h"
#include "capture/commands.h"
#include "platform/audio.h"
#include "platform/screen.h"

namespace tavik {

AudioCommands make_audio_commands() {
  AudioCommandHandlers handlers;
  // Each command opens its own connection to the sound server and releases it, so a
  // restarted server or a changed default device is seen at the next command.
  audio::install_device_commands(handlers, platform::make_default_audio_host);
  capture::install_screenshot_command(handlers, platform::make_screen_capturer);
  auto transcription = audio::install_transcription_commands(
      handlers, audio::TranscriptionSources{
                    audio::make_capture_opener(audio::CaptureSource::SystemAudio,
                                               platform::make_default_audio_host),
                    audio::make_capture_opener(audio::CaptureSource::Microphone,
                                               platform::make_default_audio_host)});
  return {std::move(handlers), [transcription] { transcription->shut_down(); }};
}

}  // namespace tavik
