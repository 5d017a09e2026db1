#pragma once
// The bounded channel between a capture thread and the transcription: byte messages
// (the WAV header, then runs of whole frames of samples), counted in messages. Sending
// never waits and never takes a lock, so the capture thread cannot stall; a full channel
// refuses the message and the sender drops it. Samples are kept in storage the channel
// owns, so a message costs no allocation; the reader is woken when enough is queued
// instead of polling.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/audio_capture.h"
#include "platform/shell.h"

namespace tavik::audio {

inline constexpr std::size_t AUDIO_CHANNEL_CAPACITY = 1024;
// The most sample bytes one message holds: 1024 such messages are about 2.7 s of 48 kHz
// stereo float, so a reader that is briefly late loses nothing.
inline constexpr std::size_t AUDIO_MESSAGE_BYTES = 1024;
// Queued messages that wake a waiting reader whatever it asked for: a quarter of the
// room, so the reader has three quarters left to catch up in.
inline constexpr std::size_t WAKE_BATCH_DIVISOR = 4;

namespace detail {
class MessageRing;
}

enum class SendStatus { Sent, Full, Closed };

// The one sending end: the channel ends for the receiver once the sender is gone and the
// queue is read empty.
class SampleSender {
 public:
  explicit SampleSender(std::shared_ptr<detail::MessageRing> ring);
  SampleSender(const SampleSender&) = delete;
  SampleSender& operator=(const SampleSender&) = delete;
  SampleSender(SampleSender&& other) noexcept;
  SampleSender& operator=(SampleSender&& other) noexcept;
  ~SampleSender();

  // Queues the leading whole frames of `frames` (each `frame_bytes` long, one sample of
  // every channel) that fit right now, packed into messages of at most the channel's
  // message size; a frame longer than that is a message of its own. The frames beyond
  // the room are dropped, so a frame is never split. Returns how many frames went in, or
  // nothing once the receiver is gone.
  std::optional<std::size_t> try_send_frames(std::span<const std::uint8_t> frames, std::size_t frame_bytes);
  // Queues one message, yielding while the channel is full.
  SendStatus send(platform::Bytes message);

 private:
  void release();
  std::shared_ptr<detail::MessageRing> ring_;
};

class SampleChannelReceiver final : public SampleReceiver {
 public:
  explicit SampleChannelReceiver(std::shared_ptr<detail::MessageRing> ring);
  ~SampleChannelReceiver() override;
  SampleChannelReceiver(const SampleChannelReceiver&) = delete;
  SampleChannelReceiver& operator=(const SampleChannelReceiver&) = delete;

  // Returns false only when the sender is gone and the call found nothing left.
  bool drain(std::vector<platform::Bytes>& out) override;
  bool drain_bytes(std::vector<std::uint8_t>& out) override;
  int wake_descriptor() const override;
  bool want_wake(std::size_t min_bytes) override;
  void woken() override;
  std::size_t capacity() const;

 private:
  std::shared_ptr<detail::MessageRing> ring_;
};

struct SampleChannel {
  SampleSender sender;
  std::unique_ptr<SampleChannelReceiver> receiver;
};

// `capacity` (in messages) is rounded up to a power of two; `message_bytes` is the most
// sample bytes a message of frames holds.
SampleChannel make_sample_channel(std::size_t capacity = AUDIO_CHANNEL_CAPACITY,
                                  std::size_t message_bytes = AUDIO_MESSAGE_BYTES);

}  // namespace tavik::audio
