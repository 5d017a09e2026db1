/*
 * Copies of a token share one State, which holds the flag and the hooks still waiting, under a
 * mutex. on_cancel stores a Hook, or posts it at once if the token is already cancelled. cancel
 * posts every stored hook to its executor and empties the list. Releasing a Registration clears
 * its hook's flag and removes the hook, so an action already posted but not yet run is skipped.
 */
#include "audio/speech/cancellation_token.h"

#include <algorithm>
#include <utility>

#include <boost/asio/post.hpp>

namespace tavik::audio {

struct CancellationToken::Hook {
  boost::asio::any_io_executor executor;
  std::function<void()> action;
  // Checked by the posted action and cleared by release.
  std::atomic<bool> active{true};
};

struct CancellationToken::State {
  std::mutex mutex;
  std::atomic<bool> cancelled{false};
  std::vector<std::shared_ptr<Hook>> hooks;
};

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

bool CancellationToken::is_cancelled() const { return state_->cancelled.load(); }

void CancellationToken::cancel() const {
  std::lock_guard lock(state_->mutex);
  // exchange makes every call after the first a no-op, so each hook is posted at most once.
  if (state_->cancelled.exchange(true)) return;
  // Posting under the lock: a hook still in the list belongs to a registration that is
  // alive, so its run loop is alive too.
  for (auto& hook : state_->hooks) {
    // The lambda holds the hook by shared_ptr, so the hook stays valid after its Registration is
    // gone.
    boost::asio::post(hook->executor, [hook] {
      if (hook->active.load()) hook->action();
    });
  }
  state_->hooks.clear();
}

CancellationToken::Registration CancellationToken::on_cancel(
    boost::asio::any_io_executor executor, std::function<void()> action) const {
  auto hook = std::make_shared<Hook>();
  hook->executor = std::move(executor);
  hook->action = std::move(action);
  {
    std::lock_guard lock(state_->mutex);
    // Checked under the same lock that cancel holds, so a hook is either in the list when cancel
    // runs or sees the flag already set.
    if (!state_->cancelled.load()) {
      state_->hooks.push_back(hook);
      return Registration(state_, hook);
    }
  }
  // Already cancelled: the action is posted here, outside the lock.
  boost::asio::post(hook->executor, [hook] {
    if (hook->active.load()) hook->action();
  });
  return Registration(state_, hook);
}

CancellationToken::Registration::Registration(std::shared_ptr<State> state,
                                              std::shared_ptr<Hook> hook)
    : state_(std::move(state)), hook_(std::move(hook)) {}

CancellationToken::Registration& CancellationToken::Registration::operator=(
    Registration&& other) noexcept {
  if (this != &other) {
    // Drops the hook this registration held before taking over the other's.
    release();
    state_ = std::move(other.state_);
    hook_ = std::move(other.hook_);
  }
  return *this;
}

CancellationToken::Registration::~Registration() { release(); }

void CancellationToken::Registration::release() {
  // Default-constructed and moved-from registrations hold no hook.
  if (!hook_) return;
  // Set before taking the lock, so an action cancel already posted does nothing.
  hook_->active.store(false);
  {
    std::lock_guard lock(state_->mutex);
    auto& hooks = state_->hooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook_), hooks.end());
  }
  hook_.reset();
  state_.reset();
}

}  // namespace tavik::audio
