#include "audio/speech/lookup_wait.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>

#include "audio/speech/speech_errors.h"
#include "util/os_error.h"

namespace tavik::audio::speech {

namespace asio = boost::asio;

struct LookupWait::Watch {
  explicit Watch(asio::any_io_executor executor) : deadline(std::move(executor)) {}

  std::optional<asio::posix::stream_descriptor> ready;  // a copy of the answer's wake-up
  asio::steady_timer deadline;
  bool timed_out = false;
  bool cancelled = false;
};

LookupWait::LookupWait(asio::any_io_executor executor)
    : watch_(std::make_shared<Watch>(std::move(executor))) {}

LookupWait::~LookupWait() = default;

asio::awaitable<Result<Addresses>> LookupWait::wait(std::shared_ptr<PendingLookup> lookup,
                                                    std::chrono::steady_clock::time_point deadline) {
  if (auto answer = lookup->answer()) co_return std::move(*answer);
  if (watch_->cancelled) co_return cancelled_error();

  // Our own copy: the descriptor object closes it, while the lookup keeps the original
  // for as long as its finder may still write to it.
  const int copy = ::fcntl(lookup->wake_descriptor(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) co_return make_error("IO error: " + os_error_text(errno));
  // The run loop hears of readiness as it comes, and once of a descriptor already
  // readable when registered. The wait below is queued before the loop next looks, so a
  // lookup that finishes at any time from here on is seen.
  watch_->ready.emplace(watch_->deadline.get_executor(), copy);
  watch_->timed_out = false;
  watch_->deadline.expires_at(deadline);
  watch_->deadline.async_wait([weak = std::weak_ptr<Watch>(watch_)](boost::system::error_code error) {
    const auto watch = weak.lock();
    if (error || !watch) return;
    watch->timed_out = true;
    if (watch->ready) watch->ready->cancel();
  });
  auto [woken] = co_await watch_->ready->async_wait(asio::posix::descriptor_base::wait_read,
                                                    asio::as_tuple(asio::use_awaitable));
  watch_->deadline.cancel();
  watch_->ready.reset();

  if (auto answer = lookup->answer()) co_return std::move(*answer);
  if (watch_->timed_out) co_return make_error(describe_io_error(boost::beast::error::timeout));
  if (woken && woken != asio::error::operation_aborted) co_return make_error(describe_io_error(woken));
  co_return cancelled_error();
}

void LookupWait::cancel() {
  watch_->cancelled = true;
  if (watch_->ready) watch_->ready->cancel();
}

}  // namespace tavik::audio::speech
