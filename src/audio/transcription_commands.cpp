/*
 * Wires the three transcription commands to one TranscriptionSlot. Both start commands build a
 * TranscriptionSetup from the stored options and the chosen capture opener. They wrap
 * run_transcription_thread in a body that receives the slot's cancellation token and pass it to
 * the slot with a spawner. The spawner uses the shell's blocking pool, or std::async when there is
 * no shell. install_transcription_commands binds the handler members to one shared
 * TranscriptionCommands, so every command acts on the same slot.
 */
#include "audio/transcription_commands.h"

#include <future>
#include <utility>

#include "audio/stt.h"

namespace tavik::audio {

TranscriptionCommands::TranscriptionCommands(TranscriptionSources sources,
                                             TranscriptionOptions options)
    : sources_(std::move(sources)), options_(std::move(options)), slot_(options_.console) {}

Result<Json> TranscriptionCommands::start_audio_transcription(
    std::shared_ptr<platform::ShellHandle> app, std::optional<std::string> /*device_name*/,
    std::shared_ptr<platform::EventChannel> on_event) {
  return start(app, sources_.system_audio, std::move(on_event));
}

Result<Json> TranscriptionCommands::start_mic_transcription(
    std::shared_ptr<platform::ShellHandle> app, std::optional<std::string> /*device_name*/,
    std::shared_ptr<platform::EventChannel> on_event) {
  return start(app, sources_.microphone, std::move(on_event));
}

Result<Json> TranscriptionCommands::stop_transcription() {
  slot_.stop();
  return Json(nullptr);
}

void TranscriptionCommands::shut_down() { slot_.shut_down(); }

Result<Json> TranscriptionCommands::start(const std::shared_ptr<platform::ShellHandle>& app,
                                          const CaptureOpener& opener,
                                          std::shared_ptr<platform::EventChannel> on_event) {
  // A missing channel is the only error returned to the caller, and it is reported before the slot
  // is touched.
  if (!on_event) return make_error("a transcription needs the page's onEvent channel");

  TranscriptionSetup setup{opener, options_.console, options_.environment, options_.backoff,
                           options_.connection};
  // setup is copied into each run, so the body stays callable with its own copy intact.
  auto body = [setup = std::move(setup), channel = std::move(on_event)](CancellationToken token) {
    run_transcription_thread(std::move(token), channel, setup);
  };
  TranscriptionSlot::Spawner spawn = [app](std::function<void()> task) {
    if (app) return app->spawn_blocking(std::move(task));
    // The std::async future is returned to the slot, because a discarded future would block in its
    // destructor until the task ends.
    return std::async(std::launch::async, std::move(task));
  };
  slot_.start(spawn, std::move(body));
  return Json(nullptr);
}

std::shared_ptr<TranscriptionCommands> install_transcription_commands(AudioCommandHandlers& handlers,
                                                                      TranscriptionSources sources,
                                                                      TranscriptionOptions options) {
  auto commands = std::make_shared<TranscriptionCommands>(std::move(sources), std::move(options));
  // Each handler holds a copy of the shared pointer, so the commands live as long as any handler
  // does.
  handlers.start_audio_transcription = [commands](auto app, auto device_name, auto on_event) {
    return commands->start_audio_transcription(std::move(app), std::move(device_name),
                                               std::move(on_event));
  };
  handlers.start_mic_transcription = [commands](auto app, auto device_name, auto on_event) {
    return commands->start_mic_transcription(std::move(app), std::move(device_name),
                                             std::move(on_event));
  };
  handlers.stop_transcription = [commands] { return commands->stop_transcription(); };
  return commands;
}

}  // namespace tavik::audio
