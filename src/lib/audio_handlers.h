#pragma once
// The device, screenshot and transcription commands over this machine's sound server
// and screen.

#include "platform/command_handlers.h"

namespace tavik {

AudioCommandHandlers make_audio_command_handlers();

}  // namespace tavik
