#pragma once
// The pause before the next connection when a turn ended without hearing from the
// service: a service that keeps closing at once must not be hammered.

#include <chrono>

namespace tavik::audio {

class ReconnectBackoff {
 public:
  struct Policy {
    std::chrono::milliseconds initial{250};
    std::chrono::milliseconds cap{8000};
  };

  explicit ReconnectBackoff(Policy policy);

  // The pause to take now; each call doubles the next one, up to the cap.
  std::chrono::milliseconds next_delay();
  // After a turn that heard from the service the next failure starts small again.
  void reset();

 private:
  Policy policy_;
  std::chrono::milliseconds next_;
};

}  // namespace tavik::audio
