#pragma once
// The four device commands of the page: device lists and the default devices. Each call
// uses a host of its own and keeps nothing.

#include <iostream>
#include <memory>

#include "audio/devices.h"
#include "platform/audio.h"
#include "platform/command_handlers.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::audio {

inline constexpr const char* DEVICE_LIST_ERROR = "Failed to get list of devices";

Result<Json> list_audios(platform::AudioHost& host, std::ostream& out = std::cout);
Result<Json> list_mics(platform::AudioHost& host, std::ostream& out = std::cout);
Result<Json> default_audio(platform::AudioHost& host);
Result<Json> default_mic(platform::AudioHost& host);

// Fills the four device handlers; each makes a fresh host with `make_host`.
void install_device_commands(AudioCommandHandlers& handlers, AudioHostFactory make_host);

}  // namespace tavik::audio
