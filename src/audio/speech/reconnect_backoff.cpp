/*
 * Clamps the start to the cap, so an initial 10 s with an 8 s cap starts at 8 s.
 */
#include "audio/speech/reconnect_backoff.h"

#include <algorithm>

namespace tavik::audio {

ReconnectBackoff::ReconnectBackoff(Policy policy)
    : policy_(policy), next_(std::min(policy.initial, policy.cap)) {}

std::chrono::milliseconds ReconnectBackoff::next_delay() {
  const auto delay = next_;
  // Saturating doubling: a huge cap must not overflow.
  next_ = next_ > policy_.cap / 2 ? policy_.cap : std::min(next_ * 2, policy_.cap);
  return delay;
}

void ReconnectBackoff::reset() { next_ = std::min(policy_.initial, policy_.cap); }

}  // namespace tavik::audio
