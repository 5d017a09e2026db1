#pragma once
// Waiting on a run loop for a name lookup that another thread answers, until the answer
// comes, a deadline passes or the wait is cancelled. The run loop watches its own copy of
// the answer's wake descriptor, so the thread that answers touches nothing of the loop.

#include <chrono>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "audio/speech/name_lookup.h"
#include "util/result.h"

namespace tavik::audio::speech {

class LookupWait {
 public:
  explicit LookupWait(boost::asio::any_io_executor executor);
  ~LookupWait();
  LookupWait(const LookupWait&) = delete;
  LookupWait& operator=(const LookupWait&) = delete;

  // The lookup's answer. Past `deadline`, the error a connect timeout gives; once
  // cancelled, the one a cancelled operation gives. One wait at a time.
  boost::asio::awaitable<Result<Addresses>> wait(std::shared_ptr<PendingLookup> lookup,
                                                 std::chrono::steady_clock::time_point deadline);

  // Ends the wait under way at once, and any later one. On the run loop's thread.
  void cancel();

 private:
  struct Watch;
  std::shared_ptr<Watch> watch_;  // the deadline's handler holds it weakly
};

}  // namespace tavik::audio::speech
