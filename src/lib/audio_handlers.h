#pragma once
// The device, screenshot and transcription commands over this machine's sound server
// and screen.

#include "platform/command_handlers.h"
#include "platform/shell.h"

namespace tavik {

struct AudioCommands {
  AudioCommandHandlers handlers;
  // Cancels the running transcription and waits for it; for the shell's exit hook.
  platform::ExitHook shut_down;
};

AudioCommands make_audio_commands();

}  // namespace tavik
