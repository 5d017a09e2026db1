#include "lib/run.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "context/application_context.h"
#include "env/dotenv.h"
#include "lib/app_state.h"
#include "lib/audio_handlers.h"
#include "lib/command_dispatcher.h"
#include "lib/page_globals.h"
#include "lib/setup.h"
#include "lib/stack_thread.h"
#include "lib/stderr_relay.h"
#include "lib/token_redaction.h"
#include "platform/backend.h"
#include "util/console.h"
#include "util/exit_status.h"

namespace tavik {
namespace {

// The generated context is large; building it needs more stack than the main thread's.
constexpr std::size_t kContextStackBytes = 0x800000;

std::optional<context::ApplicationContext> build_context() {
  std::optional<context::ApplicationContext> built;
  const auto outcome =
      run_on_thread_with_stack(kContextStackBytes, [&built] { built = context::build_application_context(); });
  switch (outcome.kind) {
    case StackThreadOutcome::Kind::Finished: return built;
    case StackThreadOutcome::Kind::NotStarted:
      print_stderr_line("unable to create thread with 8MiB stack: " + outcome.error);
      return std::nullopt;
    case StackThreadOutcome::Kind::Failed:
      print_stderr_line("the generated application context failed during its creation: " + outcome.error);
      return std::nullopt;
  }
  return std::nullopt;
}

// The page's console (a developer setting) names the addresses the page reaches, the id
// token among their query values: its lines are printed with tokens redacted, or not at all.
void redact_page_console() {
  if (std::getenv(platform::kPageConsoleVariable) == nullptr) return;
  if (auto relayed = relay_stderr_lines(TokenRedactor()); !relayed) {
    ::unsetenv(platform::kPageConsoleVariable);
    print_stderr_line(std::string(platform::kPageConsoleVariable) + " is ignored: " + relayed.error());
  }
}

}  // namespace

int run() {
  env::load_env_file();
  // Before any thread starts: the relay is a forked process.
  redact_page_console();

  auto builder = platform::make_app_builder();
  builder->plugin(platform::make_os_plugin())
      .plugin(platform::make_dialog_plugin())
      .plugin(platform::make_log_plugin())
      .plugin(platform::make_store_plugin())
      .plugin(platform::make_opener_plugin());
  builder->manage(std::make_shared<SharedAppState>());

  auto settings_queue = std::make_shared<SerialQueue>();
  auto switch_lock = std::make_shared<windows::WindowSwitchLock>();
  auto audio = make_audio_commands();
  builder->setup(make_setup_hook(settings_queue, switch_lock));
  builder->invoke_handler(CommandDispatcher(std::move(audio.handlers), settings_queue, switch_lock).handler());
  builder->page_globals(page_settings_from_environment);
  // Quitting ends the transcription before the shell waits for its threads.
  builder->on_exit(std::move(audio.shut_down));

  auto context = build_context();
  if (!context) return kStartupFailureStatus;

  if (auto ran = builder->run(std::move(*context)); !ran) {
    print_stderr_line("error while running tavik application: " + ran.error());
    return kStartupFailureStatus;
  }
  return 0;
}

}  // namespace tavik
