/*
 * Records one source of the sound server into the caller's callbacks. open validates the format,
 * rate and channels and settles the channel map. connect then creates the stream under the loop
 * lock, starts it corked and waits, within the deadline, for it to become ready. play uncorks it
 * through a cork operation and waits for the answer. on_state and on_read run on the loop thread
 * and reach the object through its this pointer, passed as userdata. The destructor clears both
 * callbacks before disconnecting, so the loop thread never calls a destroyed object.
 */
#include "platform/linux/audio/pulse_record_stream.h"

#include <span>
#include <utility>

#include "platform/linux/audio/pulse_format.h"

namespace tavik::platform::pulse {
namespace {

// About 10 ms of sound per delivery: a steady pace for the transcription, which sends
// audio in 20 ms batches.
constexpr pa_usec_t FRAGMENT_USEC = 10'000;

// Lives on play()'s stack frame; on_cork fills it in and wakes the waiting caller.
struct CorkResult {
  bool done = false;
  bool success = false;
  const PulseConnection* connection = nullptr;
};

void on_cork(pa_stream*, int success, void* userdata) {
  auto* result = static_cast<CorkResult*>(userdata);
  result->done = true;
  result->success = success != 0;
  result->connection->signal();
}

}  // namespace

Result<std::unique_ptr<PulseRecordStream>> PulseRecordStream::open(std::shared_ptr<PulseConnection> connection,
                                                                   const RecordTarget& target,
                                                                   const StreamConfig& config, SampleFormat format,
                                                                   StreamDataCallback on_data,
                                                                   StreamErrorCallback on_error) {
  const auto server_format = stream_format(format);
  if (!server_format) return make_error("the sound server cannot deliver this sample format");
  // The channel count is narrowed to eight bits here, so 300 channels would become 44 in the spec.
  // The check below tests the unnarrowed count, so such a request is rejected.
  pa_sample_spec spec{*server_format, config.sample_rate, static_cast<std::uint8_t>(config.channels)};
  if (config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec)) {
    return make_error("the sound server cannot record " + std::to_string(config.channels) + " channels at " +
                      std::to_string(config.sample_rate) + " Hz");
  }
  pa_channel_map map = target.device_map;
  // The device's layout is kept only when its channel count matches the request. A stereo device
  // recorded as mono gets the default map for one channel.
  if (map.channels != spec.channels || !pa_channel_map_valid(&map)) {
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
  }
  // The stream object is created before connect because its address becomes the callbacks'
  // userdata.
  auto stream = std::make_unique<PulseRecordStream>(std::move(connection), std::move(on_data), std::move(on_error));
  auto connected = stream->connect(target, spec, map);
  if (!connected) return make_error(connected.error());
  return stream;
}

PulseRecordStream::PulseRecordStream(std::shared_ptr<PulseConnection> connection, StreamDataCallback on_data,
                                     StreamErrorCallback on_error)
    : connection_(std::move(connection)), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

Result<void> PulseRecordStream::connect(const RecordTarget& target, const pa_sample_spec& spec,
                                        const pa_channel_map& map) {
  auto held = connection_->lock();
  stream_ = pa_stream_new(connection_->context(), "Tavik capture", &spec, &map);
  if (!stream_) return make_error(connection_->last_error());
  pa_stream_set_state_callback(stream_, on_state, this);
  pa_stream_set_read_callback(stream_, on_read, this);

  pa_buffer_attr attributes{};
  // The value -1 leaves a field to the server; only fragsize is set. At 48000 Hz stereo F32, 10 ms
  // is 480 frames of 8 bytes, which makes fragsize 3840 bytes.
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(FRAGMENT_USEC, &spec));
  // Corked until play(); never moved to another source behind our back (a loopback
  // stream must not end up on a microphone when its sink goes away).
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, target.source.c_str(), &attributes, flags) < 0) {
    return make_error(connection_->last_error());
  }
  // Stopping on any bad state means a refused connection ends the wait at once, without running
  // out the deadline.
  const bool ready = connection_->wait_locked([this] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  const pa_stream_state_t state = pa_stream_get_state(stream_);
  if (ready && state == PA_STREAM_READY) {
    // running_ is set only once the stream is ready. State changes during connect therefore only
    // wake the waiter and never reach on_error_.
    running_ = true;
    return {};
  }
  // If the state is still good, the wait ended because the deadline passed.
  return make_error(PA_STREAM_IS_GOOD(state) ? connection_->timeout_error() : connection_->last_error());
}

PulseRecordStream::~PulseRecordStream() {
  if (!stream_) return;
  {
    auto held = connection_->lock();
    // The callbacks are cleared first, so the state change caused by the disconnect calls nothing.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  // From here the loop thread no longer calls us; the callbacks go with the members.
}

Result<void> PulseRecordStream::play() {
  auto held = connection_->lock();
  // A stream that has already failed or terminated is refused before any operation starts.
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return make_error("the capture stream has failed");
  CorkResult result{false, false, connection_.get()};
  auto finished = connection_->finish_operation(pa_stream_cork(stream_, 0, on_cork, &result), result.done);
  // A timeout or context error from the wait is passed on unchanged.
  if (!finished) return finished;
  if (!result.success) return make_error("the sound server refused to start the stream: " + connection_->last_error());
  return {};
}

// Every state change wakes connect's wait. Once running, any failed or terminated state is
// reported through report_failure.
void PulseRecordStream::on_state(pa_stream* stream, void* userdata) {
  auto* self = static_cast<PulseRecordStream*>(userdata);
  self->connection_->signal();
  if (self->running_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->report_failure();
}

// Both on_state and a failed peek call this; the flag makes sure the caller hears about a failure
// at most once.
void PulseRecordStream::report_failure() {
  if (failure_reported_) return;
  failure_reported_ = true;
  if (on_error_) on_error_(connection_->last_error());
}

void PulseRecordStream::on_read(pa_stream* stream, std::size_t, void* userdata) {
  auto* self = static_cast<PulseRecordStream*>(userdata);
  // Drains every fragment that is ready until a peek returns length 0. The length the callback
  // receives goes unused.
  for (;;) {
    const void* data = nullptr;
    std::size_t length = 0;
    if (pa_stream_peek(stream, &data, &length) < 0) {
      self->report_failure();
      return;
    }
    if (length == 0) return;
    // No data with a length is a hole in the recording: it is delivered as a buffer
    // without samples.
    if (self->on_data_) {
      self->on_data_(data ? std::span(static_cast<const std::uint8_t*>(data), length)
                          : std::span<const std::uint8_t>());
    }
    // Each peeked fragment, holes included, must be dropped before the next peek.
    pa_stream_drop(stream);
  }
}

}  // namespace tavik::platform::pulse
