#include "audio/sample_channel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

#include "audio/wake_signal.h"

namespace tavik::audio {
namespace detail {

// A bounded ring of sequence-numbered slots: producers reserve a run of positions with
// one compare-and-swap and publish each slot by bumping its sequence; the single reader
// takes slots in order. A slot at position p is free for writing when its sequence is p
// and readable when it is p + 1. Samples live in the slot itself; only longer messages
// (the WAV header) are held in a vector of their own.
class MessageRing {
 public:
  explicit MessageRing(std::size_t capacity)
      : capacity_(std::bit_ceil(capacity < 1 ? std::size_t{1} : capacity)),
        mask_(capacity_ - 1),
        wake_batch_(std::max<std::size_t>(capacity_ / WAKE_BATCH_DIVISOR, 1)),
        slots_(std::make_unique<Slot[]>(capacity_)) {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
    // Without a signal the reader polls, as it would with a channel that has none.
    if (auto signal = WakeSignal::make()) wake_.emplace(std::move(signal).value());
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
      slot.put(std::move(messages[i]));
      slot.sequence.store(pos + i + 1, std::memory_order_release);
    }
    wake_reader_for_batch(pos + count);
    return SendStatus::Sent;
  }

  std::optional<std::size_t> try_push_samples(std::span<const std::uint8_t> samples, std::size_t sample_bytes,
                                              std::size_t group) {
    if (!receiver_alive_.load(std::memory_order_acquire)) return std::nullopt;
    const std::size_t group_bytes = sample_bytes * group;
    if (sample_bytes == 0 || sample_bytes > Slot::INLINE_BYTES || group == 0 || group > capacity_) return 0;
    const std::size_t wanted = samples.size() / group_bytes;
    if (wanted == 0) return 0;

    std::size_t pos = enqueue_pos_.load(std::memory_order_relaxed);
    std::size_t groups = 0;
    for (;;) {
      // The room as the reader last reported it; the slots it has freed since only add
      // to it. A stale position is caught by the slot check below.
      const std::size_t read = dequeue_published_.load(std::memory_order_acquire);
      const std::size_t used = pos - read;
      groups = used > capacity_ ? 0 : std::min(wanted, (capacity_ - used) / group);
      if (groups == 0) {
        const std::size_t now = enqueue_pos_.load(std::memory_order_relaxed);
        if (now == pos) return 0;
        pos = now;
        continue;
      }
      const std::size_t last = pos + groups * group - 1;
      const std::size_t sequence = slots_[last & mask_].sequence.load(std::memory_order_acquire);
      if (sequence == last &&
          enqueue_pos_.compare_exchange_weak(pos, pos + groups * group, std::memory_order_relaxed))
        break;
      if (sequence != last) pos = enqueue_pos_.load(std::memory_order_relaxed);
    }
    const std::size_t count = groups * group;
    const std::uint8_t* sample = samples.data();
    for (std::size_t i = 0; i < count; ++i, sample += sample_bytes) {
      Slot& slot = slots_[(pos + i) & mask_];
      slot.put_inline(sample, sample_bytes);
      slot.sequence.store(pos + i + 1, std::memory_order_release);
    }
    wake_reader_for_batch(pos + count);
    return groups;
  }

  // Hands every published message to `take`, in order; returns how many.
  template <class Take>
  std::size_t pop_all(Take&& take) {
    std::size_t taken = 0;
    for (;;) {
      Slot& slot = slots_[dequeue_pos_ & mask_];
      if (slot.sequence.load(std::memory_order_acquire) != dequeue_pos_ + 1) break;
      take(slot);
      slot.sequence.store(dequeue_pos_ + capacity_, std::memory_order_release);
      ++dequeue_pos_;
      ++taken;
    }
    if (taken > 0) dequeue_published_.store(dequeue_pos_, std::memory_order_release);
    return taken;
  }

  void add_sender() { senders_.fetch_add(1, std::memory_order_relaxed); }
  void remove_sender() {
    if (senders_.fetch_sub(1, std::memory_order_acq_rel) == 1) wake_reader();
  }
  bool senders_gone() const { return senders_.load(std::memory_order_acquire) == 0; }
  void close_receiver() { receiver_alive_.store(false, std::memory_order_release); }

  int wake_descriptor() const { return wake_ ? wake_->descriptor() : -1; }

  bool want_wake() {
    if (!wake_) return false;
    reader_waiting_.store(true, std::memory_order_seq_cst);
    // Pairs with the fence of the senders: either they see the reader waiting, or the
    // reader sees what they queued (or that they are gone).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const bool queued = slots_[dequeue_pos_ & mask_].sequence.load(std::memory_order_acquire) == dequeue_pos_ + 1;
    if (queued || senders_gone()) {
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
    static constexpr std::size_t INLINE_BYTES = 8;

    void put(platform::Bytes&& message) {
      if (message.size() <= INLINE_BYTES) {
        put_inline(message.data(), message.size());
      } else {
        size = message.size();
        spilled = std::move(message);
      }
    }
    void put_inline(const std::uint8_t* bytes, std::size_t count) {
      size = count;
      if (count > 0) std::memcpy(inline_bytes.data(), bytes, count);
    }
    bool is_inline() const { return size <= INLINE_BYTES; }

    std::atomic<std::size_t> sequence{0};
    std::size_t size = 0;
    std::array<std::uint8_t, INLINE_BYTES> inline_bytes{};
    platform::Bytes spilled;
  };

  void wake_reader_for_batch(std::size_t queued_up_to) {
    if (!wake_) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!reader_waiting_.load(std::memory_order_relaxed)) return;
    if (queued_up_to - dequeue_published_.load(std::memory_order_acquire) < wake_batch_) return;
    wake_reader();
  }

  void wake_reader() {
    if (!wake_) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (reader_waiting_.exchange(false, std::memory_order_acq_rel)) wake_->notify();
  }

 public:
  static void append_bytes(const Slot& slot, std::vector<std::uint8_t>& out) {
    if (slot.is_inline()) {
      out.insert(out.end(), slot.inline_bytes.begin(), slot.inline_bytes.begin() + slot.size);
    } else {
      out.insert(out.end(), slot.spilled.begin(), slot.spilled.end());
    }
  }
  static platform::Bytes take_message(Slot& slot) {
    if (slot.is_inline()) return platform::Bytes(slot.inline_bytes.begin(), slot.inline_bytes.begin() + slot.size);
    return std::exchange(slot.spilled, {});
  }

 private:
  const std::size_t capacity_;
  const std::size_t mask_;
  const std::size_t wake_batch_;
  std::unique_ptr<Slot[]> slots_;
  std::optional<WakeSignal> wake_;
  alignas(64) std::atomic<std::size_t> enqueue_pos_{0};
  alignas(64) std::size_t dequeue_pos_ = 0;  // the receiver's alone
  std::atomic<std::size_t> dequeue_published_{0};
  std::atomic<bool> reader_waiting_{false};
  alignas(64) std::atomic<std::size_t> senders_{0};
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

std::optional<std::size_t> SampleSender::try_send_samples(std::span<const std::uint8_t> samples,
                                                          std::size_t sample_bytes, std::size_t group) {
  if (!ring_) return std::nullopt;
  return ring_->try_push_samples(samples, sample_bytes, group);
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
  const std::size_t taken =
      ring_->pop_all([&out](auto& slot) { out.push_back(detail::MessageRing::take_message(slot)); });
  return !(ended && taken == 0);
}

bool SampleChannelReceiver::drain_bytes(std::vector<std::uint8_t>& out) {
  const bool ended = ring_->senders_gone();
  const std::size_t taken =
      ring_->pop_all([&out](const auto& slot) { detail::MessageRing::append_bytes(slot, out); });
  return !(ended && taken == 0);
}

int SampleChannelReceiver::wake_descriptor() const { return ring_->wake_descriptor(); }

bool SampleChannelReceiver::want_wake() { return ring_->want_wake(); }

void SampleChannelReceiver::woken() { ring_->woken(); }

std::size_t SampleChannelReceiver::capacity() const { return ring_->capacity(); }

SampleChannel make_sample_channel(std::size_t capacity) {
  auto ring = std::make_shared<detail::MessageRing>(capacity);
  return SampleChannel{SampleSender(ring), std::make_unique<SampleChannelReceiver>(ring)};
}

}  // namespace tavik::audio
