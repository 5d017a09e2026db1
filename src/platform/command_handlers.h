#pragma once
// The handlers of the audio and screenshot commands, as the dispatcher calls them. The
// dispatcher takes the arguments; these do the work.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik {

struct AudioCommandHandlers {
  using Sync = std::function<Result<Json>()>;
  // A command in two steps: the first runs where the request arrives and returns the
  // second, the slow part, which runs off that thread.
  using Staged = std::function<Result<Sync>()>;
  using Start = std::function<Result<Json>(std::shared_ptr<platform::ShellHandle> app,
                                           std::optional<std::string> device_name,
                                           std::shared_ptr<platform::EventChannel> on_event)>;
  Sync list_audios;
  Sync list_mics;
  Sync default_audio;
  Sync default_mic;
  Staged screenshot_all;  // the grab, then the encoding
  Start start_audio_transcription;
  Start start_mic_transcription;
  Sync stop_transcription;
};

}  // namespace tavik
