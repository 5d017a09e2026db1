/*
 * Routes the page's commands by name to audio, settings, window and screenshot handlers, and
 * answers each request it takes through that request's responder. dispatch checks the four audio
 * query names first and answers them at once, then handles the screenshot, then looks the name up
 * in a table of task commands. Those run on the shell's task pool or on the shared settings queue.
 * Every body runs inside guarded, so an exception becomes the command's error instead of leaving
 * the request unanswered. The Parts are shared through a shared_ptr copied into each job.
 */
#include "lib/command_dispatcher.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "lib/command_args.h"
#include "settings/command.h"
#include "windows/auth_window.h"
#include "windows/windows.h"

namespace tavik {

// Held as shared_ptr<const Parts>, so every copy of the dispatcher and every pending job shares
// one set of handlers and queues.
struct CommandDispatcher::Parts {
  AudioCommandHandlers audio;
  std::shared_ptr<SerialQueue> settings_queue;
  std::shared_ptr<windows::WindowSwitchLock> switch_lock;
  std::shared_ptr<SerialQueue> screenshot_queue;
};

namespace {

using platform::CommandRequest;
using platform::ShellHandle;
using Parts = CommandDispatcher::Parts;
using App = std::shared_ptr<ShellHandle>;

constexpr std::string_view kAudioUnavailable = "audio commands are not available";

void answer(const CommandRequest& request, Result<Json> result) {
  // A request without a responder still runs, but no answer is sent.
  if (!request.responder) return;
  if (result) request.responder->resolve(std::move(result).value());
  else request.responder->reject(result.error());
}

// Runs a command body, turning what it throws into the command's error.
template <class T>
Result<T> guarded(const std::string& name, const std::function<Result<T>()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return make_error("command " + name + " failed: " + e.what());
  } catch (...) {
    return make_error("command " + name + " failed");
  }
}

// Runs a command body and answers it, also when the body throws.
void run_and_answer(const CommandRequest& request, const std::function<Result<Json>()>& body) {
  answer(request, guarded(request.name, body));
}

// An empty handler means the audio commands were not installed; it is reported as an error instead
// of being called.
Result<Json> call_sync(const AudioCommandHandlers::Sync& handler) {
  if (!handler) return make_error(std::string(kAudioUnavailable));
  return handler();
}

// Bodies of the task commands: take the arguments in order, then run the handler.
using TaskBody = Result<Json> (*)(const Parts&, const CommandRequest&, const App&);

// The arguments are read before the handler is checked, so a malformed request reports its
// argument error even when audio is unavailable.
Result<Json> start_transcription(const AudioCommandHandlers::Start& handler, const CommandRequest& request,
                                 const App& app) {
  const CommandArgs args(request);
  auto device = args.optional_string("deviceName");
  if (!device) return make_error(device.error());
  auto channel = args.channel("onEvent");
  if (!channel) return make_error(channel.error());
  if (!handler) return make_error(std::string(kAudioUnavailable));
  return handler(app, std::move(*device), std::move(*channel));
}

Result<Json> start_audio(const Parts& p, const CommandRequest& r, const App& app) {
  return start_transcription(p.audio.start_audio_transcription, r, app);
}

Result<Json> start_mic(const Parts& p, const CommandRequest& r, const App& app) {
  return start_transcription(p.audio.start_mic_transcription, r, app);
}

Result<Json> stop(const Parts& p, const CommandRequest&, const App&) { return call_sync(p.audio.stop_transcription); }

Result<Json> read_settings_body(const Parts&, const CommandRequest&, const App& app) {
  return settings::read_settings_command(*app);
}

Result<Json> update_opacity(const Parts&, const CommandRequest& r, const App& app) {
  auto opacity = CommandArgs(r).f32("opacity");
  if (!opacity) return make_error(opacity.error());
  return settings::update_opacity(*app, *opacity);
}

Result<Json> update_blackhole(const Parts&, const CommandRequest& r, const App& app) {
  auto show = CommandArgs(r).boolean("show");
  if (!show) return make_error(show.error());
  return settings::update_blackhole_steps_show(*app, *show);
}

Result<Json> update_protected(const Parts&, const CommandRequest& r, const App& app) {
  auto enabled = CommandArgs(r).boolean("protected");
  if (!enabled) return make_error(enabled.error());
  // The window to change is the one that sent the request, found by its label.
  const auto window = app->get_window(r.window_label);
  if (!window) return make_error("Window not found");
  return settings::update_content_protected(*app, *window, *enabled);
}

// Window commands return nothing on success; the page receives JSON null.
Result<Json> null_on_success(const Result<void>& r) {
  if (!r) return make_error(r.error());
  return Json(nullptr);
}

Result<Json> go_to_main(const Parts& p, const CommandRequest&, const App& app) {
  return null_on_success(windows::open_main_window(*app, *p.switch_lock));
}

Result<Json> go_to_auth(const Parts& p, const CommandRequest&, const App& app) {
  return null_on_success(windows::open_auth_window(*app, *p.switch_lock));
}

Result<Json> close_window_command(const Parts& p, const CommandRequest& r, const App& app) {
  auto label = CommandArgs(r).string("label");
  if (!label) return make_error(label.error());
  return null_on_success(windows::close_window(*app, *p.switch_lock, *label));
}

enum class Runs { Task, SettingsQueue };

struct TaskCommand {
  std::string_view name;
  Runs runs;
  TaskBody body;
};

// Every command that reads or writes settings.json goes through one queue, so that the
// changes the page sends without waiting land in the order sent and none is lost.
constexpr std::array<TaskCommand, 10> kTaskCommands = {{
    {"start_audio_transcription", Runs::Task, start_audio},
    {"start_mic_transcription", Runs::Task, start_mic},
    {"stop_transcription", Runs::Task, stop},
    {"read_settings", Runs::SettingsQueue, read_settings_body},
    {"update_opacity", Runs::SettingsQueue, update_opacity},
    {"update_content_protected", Runs::SettingsQueue, update_protected},
    {"update_blackhole_steps_show", Runs::SettingsQueue, update_blackhole},
    {"go_to_main", Runs::Task, go_to_main},
    {"go_to_auth", Runs::Task, go_to_auth},
    {"close_window", Runs::Task, close_window_command},
}};

// The screenshot's grab runs here, where X requests are safe; the encoding runs on a queue
// of its own, so the main loop does not wait for it and answers leave in request order.
void grab_then_encode(const std::shared_ptr<const Parts>& parts, CommandRequest& request, const App& app) {
  const auto& grab = parts->audio.screenshot_all;
  // The grab runs now on the delivering thread and returns the encoding step. A missing handler or
  // a throw is kept as an error and answered later from the queue, so answers keep request order.
  auto encode = guarded<AudioCommandHandlers::Sync>(request.name, [&]() -> Result<AudioCommandHandlers::Sync> {
    if (!grab) return make_error(std::string(kAudioUnavailable));
    return grab();
  });
  // The request is moved into the job, so the caller must not use it after this call; dispatch
  // returns right away.
  parts->screenshot_queue->post(app, [request = std::move(request), encode = std::move(encode)] {
    run_and_answer(request, [&]() -> Result<Json> {
      if (!encode) return make_error(encode.error());
      return encode.value()();
    });
  });
}

// Only these four names are answered synchronously. The returned pointer refers into Parts and is
// used only during the synchronous call in dispatch.
const AudioCommandHandlers::Sync* sync_handler(const AudioCommandHandlers& audio, std::string_view name) {
  if (name == "list_audios") return &audio.list_audios;
  if (name == "list_mics") return &audio.list_mics;
  if (name == "default_audio") return &audio.default_audio;
  if (name == "default_mic") return &audio.default_mic;
  return nullptr;
}

}  // namespace

CommandDispatcher::CommandDispatcher(AudioCommandHandlers audio, std::shared_ptr<SerialQueue> settings_queue,
                                     std::shared_ptr<windows::WindowSwitchLock> switch_lock)
    : parts_(std::make_shared<const Parts>(Parts{std::move(audio), std::move(settings_queue), std::move(switch_lock),
                                                 std::make_shared<SerialQueue>()})) {}

bool CommandDispatcher::dispatch(CommandRequest& request, const App& app) const {
  if (const auto* handler = sync_handler(parts_->audio, request.name)) {
    run_and_answer(request, [handler] { return call_sync(*handler); });
    return true;
  }
  if (request.name == "screenshot_all") {
    grab_then_encode(parts_, request, app);
    return true;
  }
  for (const auto& command : kTaskCommands) {
    if (command.name != request.name) continue;
    // The job holds copies of parts and app and takes the moved request, so it can run after
    // dispatch returns. The request is moved only once a name has matched.
    auto job = [parts = parts_, body = command.body, request = std::move(request), app] {
      run_and_answer(request, [&] { return body(*parts, request, app); });
    };
    // Settings commands run one at a time in posting order; the others may run concurrently on the
    // task pool.
    if (command.runs == Runs::SettingsQueue) parts_->settings_queue->post(app, std::move(job));
    else app->spawn(std::move(job));
    return true;
  }
  // The request is left untouched so the shell can handle the unknown name.
  return false;
}

platform::CommandHandler CommandDispatcher::handler() const {
  // The lambda holds a copy of the dispatcher, which shares the same Parts as the original.
  return [dispatcher = *this](CommandRequest& request, std::shared_ptr<ShellHandle> app) {
    return dispatcher.dispatch(request, app);
  };
}

}  // namespace tavik
