#pragma once
// What one transcription turn holds of its sound source: the capture stream (built, not
// yet started) and the receiving end of its bounded channel of byte messages. The first
// message is the streaming WAV header; the rest are the captured samples.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/shell.h"
#include "util/result.h"

namespace tavik::audio {

class SampleReceiver {
 public:
  virtual ~SampleReceiver() = default;
  // Appends every queued message to `out`, in order, without waiting. Returns false once
  // the sending end is gone and nothing is left to read.
  virtual bool drain(std::vector<platform::Bytes>& out) = 0;
};

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // Starts delivering samples into the channel.
  virtual Result<void> play() = 0;
};

struct AudioCapture {
  std::unique_ptr<CaptureStream> stream;      // released first: stops the capture thread
  std::unique_ptr<SampleReceiver> receiver;
};

// Why a capture set-up failed. A device whose name cannot be read is reported by the
// transcription under a text of its own, so it is told apart from the other failures.
struct CaptureSetupError {
  bool device_name_unreadable = false;
  std::string message;  // the step's text, with the library's description after ": "
};

using CaptureOutcome = std::variant<AudioCapture, CaptureSetupError>;
// Opens a fresh capture of one source (system sound or microphone) for one turn.
using CaptureOpener = std::function<CaptureOutcome()>;

}  // namespace tavik::audio
