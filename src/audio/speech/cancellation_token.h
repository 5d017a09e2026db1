#pragma once
// The stop signal of one transcription. The slot cancels it from a command thread; the
// transcription's run loop reacts through actions registered with on_cancel, which are
// posted to the loop, so a blocked connect, read or timer wakes up at once.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

namespace tavik::audio {

class CancellationToken {
 public:
  class Registration;

  CancellationToken();  // a new token, not cancelled; copies share its state

  // Thread-safe and idempotent.
  void cancel() const;
  bool is_cancelled() const;

  // Runs `action` on `executor` when the token is cancelled (at once if it already is),
  // unless the returned registration has been released by then. Release the
  // registration on the executor's own thread.
  [[nodiscard]] Registration on_cancel(boost::asio::any_io_executor executor,
                                       std::function<void()> action) const;

 private:
  struct Hook;
  struct State;
  std::shared_ptr<State> state_;
};

class CancellationToken::Registration {
 public:
  Registration() = default;
  Registration(Registration&& other) noexcept = default;
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration();

 private:
  friend class CancellationToken;
  Registration(std::shared_ptr<State> state, std::shared_ptr<Hook> hook);
  void release();
  std::shared_ptr<State> state_;
  std::shared_ptr<Hook> hook_;
};

}  // namespace tavik::audio
