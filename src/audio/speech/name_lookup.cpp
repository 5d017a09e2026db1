#include "audio/speech/name_lookup.h"

#include <utility>

namespace tavik::audio::speech {

Result<std::shared_ptr<PendingLookup>> PendingLookup::make() {
  auto wake = WakeSignal::make();
  if (!wake) return make_error("IO error: " + wake.error());
  return std::make_shared<PendingLookup>(std::move(wake).value());
}

void PendingLookup::finish(Result<Addresses> answer) {
  {
    std::lock_guard lock(mutex_);
    if (answer_) return;
    answer_.emplace(std::move(answer));
  }
  // After the answer is in place, so that a waiter that wakes always finds it.
  wake_.notify();
}

std::optional<Result<Addresses>> PendingLookup::answer() const {
  std::lock_guard lock(mutex_);
  return answer_;
}

}  // namespace tavik::audio::speech
