#include "audio/sample_channel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "audio/wake_signal.h"

namespace tavik::audio {
namespace detail {

// A bounded ring of sequence-numbered slots between one producer and one reader: the
// producer publishes each slot by bumping its sequence; the reader takes slots in order.
// A slot at position p is free for writing when its sequence is p and readable when it
// is p + 1. Each slot owns `message_bytes` of one block allocated up front; only a
// longer message is held in a vector of its own.
class MessageRing {
 public:
  MessageRing(std::size_t capacity, std::size_t message_bytes)
      : capacity_(std::bit_ceil(capacity < 1 ? std::size_t{1} : capacity)),
        mask_(capacity_ - 1),
        message_bytes_(std::max<std::size_t>(message_bytes, 1)),
        wake_batch_(std::max<std::size_t>(capacity_ / WAKE_BATCH_DIVISOR, 1)),
        slots_(std::make_unique<Slot[]>(capacity_)),
        // Not cleared: pages the ring never reaches cost no memory.
        storage_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_ * message_bytes_)) {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
    // Without a signal the reader polls, as it would with a channel that has none.
    if (auto signal = WakeSignal::make()) wake_.emplace(std::move(signal).value());
  }

  std::size_t capacity() const { return capacity_; }

  SendStatus try_push(const platform::Bytes& message) {
    if (!receiver_alive_.load(std::memory_order_acquire)) return SendStatus::Closed;
    const std::size_t pos = enqueue_pos_.load(std::memory_order_relaxed);
    // The slot is free once the reader has taken what it held a lap ago.
    if (slots_[pos & mask_].sequence.load(std::memory_order_acquire) != pos) return SendStatus::Full;
    enqueue_pos_.store(pos + 1, std::memory_order_relaxed);
    publish(pos, message.data(), message.size());
    queued_more(pos + 1, message.size());
    return SendStatus::Sent;
  }

  std::optional<std::size_t> try_push_frames(std::span<const std::uint8_t> frames, std::size_t frame_bytes) {
    if (!receiver_alive_.load(std::memory_order_acquire)) return std::nullopt;
    if (frame_bytes == 0) return 0;
    const std::size_t total = frames.size() / frame_bytes;
    if (total == 0) return 0;
    const std::size_t per_message = std::max<std::size_t>(message_bytes_ / frame_bytes, 1);
    const std::size_t wanted = (total + per_message - 1) / per_message;

    const std::size_t pos = enqueue_pos_.load(std::memory_order_relaxed);
    // The room as the reader last reported it; the slots it has freed since only add to
    // it. The reader reports after freeing the slots, so these are free to write. A single
    // message may already have taken a slot freed since (it checks the slot itself), so
    // more than the reported room can be in use.
    const std::size_t read = dequeue_published_.load(std::memory_order_acquire);
    const std::size_t used = pos - read;
    const std::size_t messages = used >= capacity_ ? 0 : std::min(wanted, capacity_ - used);
    if (messages == 0) return 0;
    enqueue_pos_.store(pos + messages, std::memory_order_relaxed);
    const std::size_t sent = std::min(total, messages * per_message);
    const std::uint8_t* next = frames.data();
    std::size_t left = sent;
    for (std::size_t i = 0; i < messages; ++i) {
      const std::size_t bytes = std::min(per_message, left) * frame_bytes;
      publish(pos + i, next, bytes);
      next += bytes;
      left -= bytes / frame_bytes;
    }
    queued_more(pos + messages, sent * frame_bytes);
    return sent;
  }

  // Hands every published message's bytes to `take`, in order, with the vector that holds
  // a long message (null for one kept in the slot's room); returns how many.
  template <class Take>
  std::size_t pop_all(Take&& take) {
    std::size_t taken = 0;
    std::int64_t bytes = 0;
    for (;;) {
      const std::size_t index = dequeue_pos_ & mask_;
      Slot& slot = slots_[index];
      if (slot.sequence.load(std::memory_order_acquire) != dequeue_pos_ + 1) break;
      if (slot.size <= message_bytes_) {
        take(std::span<const std::uint8_t>(storage_.get() + index * message_bytes_, slot.size), nullptr);
      } else {
        take(std::span<const std::uint8_t>(slot.spilled), &slot.spilled);
      }
      bytes += static_cast<std::int64_t>(slot.size);
      slot.sequence.store(dequeue_pos_ + capacity_, std::memory_order_release);
      ++dequeue_pos_;
      ++taken;
    }
    if (taken > 0) {
      dequeue_published_.store(dequeue_pos_, std::memory_order_release);
      queued_bytes_.fetch_sub(bytes, std::memory_order_acq_rel);
    }
    return taken;
  }

  void close_sender() {
    sender_alive_.store(false, std::memory_order_release);
    wake_reader();
  }
  bool sender_gone() const { return !sender_alive_.load(std::memory_order_acquire); }
  void close_receiver() { receiver_alive_.store(false, std::memory_order_release); }

  int wake_descriptor() const { return wake_ ? wake_->descriptor() : -1; }

  bool want_wake(std::size_t min_bytes) {
    if (!wake_) return false;
    // Never more than a quarter of the room, so the reader wakes with room to spare.
    const std::size_t most = std::max<std::size_t>(capacity_ * message_bytes_ / WAKE_BATCH_DIVISOR, 1);
    wake_bytes_.store(static_cast<std::int64_t>(std::clamp<std::size_t>(min_bytes, 1, most)),
                      std::memory_order_relaxed);
    reader_waiting_.store(true, std::memory_order_seq_cst);
    // Pairs with the fence of the sender: either it sees the reader waiting, or the
    // reader sees what it queued (or that it is gone).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (enough_queued(enqueue_pos_.load(std::memory_order_relaxed)) || sender_gone()) {
      reader_waiting_.store(false, std::memory_order_relaxed);
      return false;
    }
    return true;
  }

  void woken() {
    if (wake_) wake_->clear();
  }

 private:
  struct Slot {
    std::atomic<std::size_t> sequence{0};
    std::size_t size = 0;
    platform::Bytes spilled;  // a message longer than the slot's share; keeps its capacity
  };

  void publish(std::size_t position, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t index = position & mask_;
    Slot& slot = slots_[index];
    slot.size = count;
    if (count <= message_bytes_) {
      if (count > 0) std::memcpy(storage_.get() + index * message_bytes_, bytes, count);
    } else {
      slot.spilled.assign(bytes, bytes + count);
    }
    slot.sequence.store(position + 1, std::memory_order_release);
  }

  bool enough_queued(std::size_t queued_up_to) const {
    return queued_bytes_.load(std::memory_order_acquire) >= wake_bytes_.load(std::memory_order_relaxed) ||
           queued_up_to - dequeue_published_.load(std::memory_order_acquire) >= wake_batch_;
  }

  void queued_more(std::size_t queued_up_to, std::size_t bytes) {
    queued_bytes_.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_seq_cst);
    if (!wake_) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Acquire: seeing the reader waiting also shows the threshold it stored before.
    if (!reader_waiting_.load(std::memory_order_acquire)) return;
    if (!enough_queued(queued_up_to)) return;
    wake_reader();
  }

  void wake_reader() {
    if (!wake_) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (reader_waiting_.exchange(false, std::memory_order_acq_rel)) wake_->notify();
  }

  const std::size_t capacity_;
  const std::size_t mask_;
  const std::size_t message_bytes_;
  const std::size_t wake_batch_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<std::uint8_t[]> storage_;
  std::optional<WakeSignal> wake_;
  alignas(64) std::atomic<std::size_t> enqueue_pos_{0};
  alignas(64) std::size_t dequeue_pos_ = 0;  // the receiver's alone
  std::atomic<std::size_t> dequeue_published_{0};
  // Bytes queued and not yet read. Signed: a reader may take a message before its sender
  // has counted it, which leaves the count briefly below zero.
  std::atomic<std::int64_t> queued_bytes_{0};
  std::atomic<std::int64_t> wake_bytes_{1};
  std::atomic<bool> reader_waiting_{false};
  alignas(64) std::atomic<bool> sender_alive_{true};
  std::atomic<bool> receiver_alive_{true};
};

}  // namespace detail
SampleSender::SampleSender(std::shared_ptr<detail::MessageRing> ring) : ring_(std::move(ring)) {}

SampleSender::SampleSender(SampleSender&& other) noexcept : ring_(std::move(other.ring_)) {}

SampleSender& SampleSender::operator=(SampleSender&& other) noexcept {
  if (this != &other) {
    release();
    ring_ = std::move(other.ring_);
  }
  return *this;
}

SampleSender::~SampleSender() { release(); }

void SampleSender::release() {
  if (ring_) ring_->close_sender();
  ring_.reset();
}

std::optional<std::size_t> SampleSender::try_send_frames(std::span<const std::uint8_t> frames,
                                                         std::size_t frame_bytes) {
  if (!ring_) return std::nullopt;
  return ring_->try_push_frames(frames, frame_bytes);
}

SendStatus SampleSender::send(platform::Bytes message) {
  if (!ring_) return SendStatus::Closed;
  for (;;) {
    const SendStatus status = ring_->try_push(message);
    if (status != SendStatus::Full) return status;
    std::this_thread::yield();
  }
}

SampleChannelReceiver::SampleChannelReceiver(std::shared_ptr<detail::MessageRing> ring)
    : ring_(std::move(ring)) {}

SampleChannelReceiver::~SampleChannelReceiver() { ring_->close_receiver(); }

bool SampleChannelReceiver::drain(std::vector<platform::Bytes>& out) {
  // Read the sender's state first: once it is gone everything it sent is visible.
  const bool ended = ring_->sender_gone();
  const std::size_t taken =
      ring_->pop_all([&out](std::span<const std::uint8_t> bytes, platform::Bytes* long_message) {
    // A long message leaves with its own vector; the slot's room stays behind.
    if (long_message) {
      out.push_back(std::exchange(*long_message, {}));
    } else {
      out.emplace_back(bytes.begin(), bytes.end());
    }
  });
  return !(ended && taken == 0);
}

bool SampleChannelReceiver::drain_bytes(std::vector<std::uint8_t>& out) {
  const bool ended = ring_->sender_gone();
  const std::size_t taken =
      ring_->pop_all([&out](std::span<const std::uint8_t> bytes, const platform::Bytes*) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  });
  return !(ended && taken == 0);
}

int SampleChannelReceiver::wake_descriptor() const { return ring_->wake_descriptor(); }

bool SampleChannelReceiver::want_wake(std::size_t min_bytes) { return ring_->want_wake(min_bytes); }

void SampleChannelReceiver::woken() { ring_->woken(); }

std::size_t SampleChannelReceiver::capacity() const { return ring_->capacity(); }

SampleChannel make_sample_channel(std::size_t capacity, std::size_t message_bytes) {
  auto ring = std::make_shared<detail::MessageRing>(capacity, message_bytes);
  return SampleChannel{SampleSender(ring), std::make_unique<SampleChannelReceiver>(ring)};
}

}  // namespace tavik::audio
