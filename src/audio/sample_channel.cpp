#include "audio/sample_channel.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <utility>

namespace tavik::audio {
namespace detail {

// A bounded ring of sequence-numbered slots: producers reserve a run of positions with
// one compare-and-swap and publish each slot by bumping its sequence; the single reader
// takes slots in order. A slot at position p is free for writing when its sequence is p
// and readable when it is p + 1.
class MessageRing {
 public:
  explicit MessageRing(std::size_t capacity)
      : capacity_(std::bit_ceil(capacity < 1 ? std::size_t{1} : capacity)),
        mask_(capacity_ - 1),
        slots_(std::make_unique<Slot[]>(capacity_)) {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
  }

  std::size_t capacity() const { return capacity_; }

  bool has_room(std::size_t count) const {
    if (count == 0) return true;
    if (count > capacity_) return false;
    const std::size_t pos = enqueue_pos_.load(std::memory_order_relaxed);
    const std::size_t last = pos + count - 1;
    return slots_[last & mask_].sequence.load(std::memory_order_acquire) == last;
  }

  SendStatus try_push(std::span<platform::Bytes> messages) {
    if (!receiver_alive_.load(std::memory_order_acquire)) return SendStatus::Closed;
    const std::size_t count = messages.size();
    if (count == 0) return SendStatus::Sent;
    if (count > capacity_) return SendStatus::Full;

    std::size_t pos = enqueue_pos_.load(std::memory_order_relaxed);
    for (;;) {
      // The reader frees slots in order, so the last slot of the run being free means
      // the whole run is free.
      const std::size_t last = pos + count - 1;
      const std::size_t sequence = slots_[last & mask_].sequence.load(std::memory_order_acquire);
      const auto diff = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(last);
      if (diff == 0) {
        if (enqueue_pos_.compare_exchange_weak(pos, pos + count, std::memory_order_relaxed)) break;
      } else if (diff < 0) {
        return SendStatus::Full;
      } else {
        pos = enqueue_pos_.load(std::memory_order_relaxed);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      Slot& slot = slots_[(pos + i) & mask_];
      slot.message = std::move(messages[i]);
      slot.sequence.store(pos + i + 1, std::memory_order_release);
    }
    return SendStatus::Sent;
  }

  // Moves every published message, in order; returns how many.
  std::size_t pop_all(std::vector<platform::Bytes>& out) {
    std::size_t taken = 0;
    for (;;) {
      Slot& slot = slots_[dequeue_pos_ & mask_];
      if (slot.sequence.load(std::memory_order_acquire) != dequeue_pos_ + 1) return taken;
      out.push_back(std::exchange(slot.message, {}));
      slot.sequence.store(dequeue_pos_ + capacity_, std::memory_order_release);
      ++dequeue_pos_;
      ++taken;
    }
  }

  void add_sender() { senders_.fetch_add(1, std::memory_order_relaxed); }
  void remove_sender() { senders_.fetch_sub(1, std::memory_order_acq_rel); }
  bool senders_gone() const { return senders_.load(std::memory_order_acquire) == 0; }
  void close_receiver() { receiver_alive_.store(false, std::memory_order_release); }

 private:
  struct Slot {
    std::atomic<std::size_t> sequence{0};
    platform::Bytes message;
  };

  const std::size_t capacity_;
  const std::size_t mask_;
  std::unique_ptr<Slot[]> slots_;
  alignas(64) std::atomic<std::size_t> enqueue_pos_{0};
  alignas(64) std::size_t dequeue_pos_ = 0;  // the receiver's alone
  std::atomic<std::size_t> senders_{0};
  std::atomic<bool> receiver_alive_{true};
};

}  // namespace detail

SampleSender::SampleSender(std::shared_ptr<detail::MessageRing> ring) : ring_(std::move(ring)) {
  if (ring_) ring_->add_sender();
}

SampleSender::SampleSender(const SampleSender& other) : SampleSender(other.ring_) {}

SampleSender& SampleSender::operator=(const SampleSender& other) {
  if (this != &other) {
    release();
    ring_ = other.ring_;
    if (ring_) ring_->add_sender();
  }
  return *this;
}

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
  if (ring_) ring_->remove_sender();
  ring_.reset();
}

SendStatus SampleSender::try_send(platform::Bytes message) {
  if (!ring_) return SendStatus::Closed;
  return ring_->try_push(std::span<platform::Bytes>(&message, 1));
}

SendStatus SampleSender::try_send_all(std::span<platform::Bytes> messages) {
  if (!ring_) return SendStatus::Closed;
  return ring_->try_push(messages);
}

bool SampleSender::has_room(std::size_t count) const { return ring_ && ring_->has_room(count); }

SendStatus SampleSender::send(platform::Bytes message) {
  if (!ring_) return SendStatus::Closed;
  for (;;) {
    const SendStatus status = ring_->try_push(std::span<platform::Bytes>(&message, 1));
    if (status != SendStatus::Full) return status;
    std::this_thread::yield();
  }
}

SampleChannelReceiver::SampleChannelReceiver(std::shared_ptr<detail::MessageRing> ring)
    : ring_(std::move(ring)) {}

SampleChannelReceiver::~SampleChannelReceiver() { ring_->close_receiver(); }

bool SampleChannelReceiver::drain(std::vector<platform::Bytes>& out) {
  // Read the senders' state first: once they are gone everything they sent is visible.
  const bool ended = ring_->senders_gone();
  const std::size_t taken = ring_->pop_all(out);
  return !(ended && taken == 0);
}

std::size_t SampleChannelReceiver::capacity() const { return ring_->capacity(); }

SampleChannel make_sample_channel(std::size_t capacity) {
  auto ring = std::make_shared<detail::MessageRing>(capacity);
  return SampleChannel{SampleSender(ring), std::make_unique<SampleChannelReceiver>(ring)};
}

}  // namespace tavik::audio
