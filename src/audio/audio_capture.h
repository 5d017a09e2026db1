#pragma once
// What one transcription turn holds of its sound source: the capture stream (built, not
// yet started) and the receiving end of its bounded channel of byte messages. The first
// message is the streaming WAV header; the rest are runs of whole frames of samples.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/capture_fault.h"
#include "platform/shell.h"
#include "util/result.h"

namespace tavik::audio {

class SampleReceiver {
 public:
  virtual ~SampleReceiver() = default;
  // Appends every queued message to `out`, in order, without waiting. Returns false once
  // the sending end is gone and nothing is left to read.
  virtual bool drain(std::vector<platform::Bytes>& out) = 0;
  // The same, with the messages' bytes appended to `out` one after another.
  virtual bool drain_bytes(std::vector<std::uint8_t>& out);

  // A descriptor that turns readable when, after want_wake(), enough is queued or the
  // sending end goes; -1 when the receiver cannot wake its reader, which then reads on a
  // timer.
  virtual int wake_descriptor() const { return -1; }
  // Asks for that wake-up once at least `min_bytes` are queued (a receiver may wake its
  // reader sooner, to keep room). Returns false when that much may be there already, or
  // the end: drain first, then ask again.
  virtual bool want_wake(std::size_t /*min_bytes*/) { return false; }
  // Acknowledges a wake-up, making the descriptor unreadable until the next one.
  virtual void woken() {}
};

inline bool SampleReceiver::drain_bytes(std::vector<std::uint8_t>& out) {
  std::vector<platform::Bytes> messages;
  const bool open = drain(messages);
  for (const platform::Bytes& message : messages) out.insert(out.end(), message.begin(), message.end());
  return open;
}

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // Starts delivering samples into the channel.
  virtual Result<void> play() = 0;
};

struct AudioCapture {
  std::unique_ptr<CaptureStream> stream;      // released first: stops the capture thread
  std::unique_ptr<SampleReceiver> receiver;
  // Reported by the stream's error callback: the capture has stopped and the turn ends.
  std::shared_ptr<CaptureFault> fault = std::make_shared<CaptureFault>();
};

// Opens a fresh capture of one source (system sound or microphone) for one turn. A failure
// reads as the step's text, with the library's description after ": "; a device whose name
// cannot be read fails with ErrorCode::DeviceNameUnreadable, as the transcription reports
// it under a text of its own.
using CaptureOpener = std::function<Result<AudioCapture>()>;

}  // namespace tavik::audio
