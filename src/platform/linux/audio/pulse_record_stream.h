#pragma once
// A record stream on one source of the server. Built corked; play() uncorks it. The
// callbacks run on the connection's loop thread.

#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/linux/audio/pulse_connection.h"
#include "util/result.h"

namespace tavik::platform::pulse {

struct RecordTarget {
  std::string source;         // the source to record (a sink's monitor for loopback)
  pa_channel_map device_map;  // the device's channel layout
};

class PulseRecordStream final : public InputStream {
 public:
  static Result<std::unique_ptr<PulseRecordStream>> open(std::shared_ptr<PulseConnection> connection,
                                                         const RecordTarget& target, const StreamConfig& config,
                                                         SampleFormat format, StreamDataCallback on_data,
                                                         StreamErrorCallback on_error);

  PulseRecordStream(std::shared_ptr<PulseConnection> connection, StreamDataCallback on_data,
                    StreamErrorCallback on_error);
  ~PulseRecordStream() override;
  PulseRecordStream(const PulseRecordStream&) = delete;
  PulseRecordStream& operator=(const PulseRecordStream&) = delete;

  Result<void> play() override;

 private:
  Result<void> connect(const RecordTarget& target, const pa_sample_spec& spec, const pa_channel_map& map);
  static void on_state(pa_stream* stream, void* userdata);
  static void on_read(pa_stream* stream, std::size_t length, void* userdata);
  void report_failure();

  std::shared_ptr<PulseConnection> connection_;
  StreamDataCallback on_data_;
  StreamErrorCallback on_error_;
  pa_stream* stream_ = nullptr;
  bool running_ = false;  // set once connected: later failures go to on_error_
  bool failure_reported_ = false;
};

}  // namespace tavik::platform::pulse
