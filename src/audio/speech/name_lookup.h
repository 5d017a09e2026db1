#pragma once
// Finding the addresses of the speech service's host. A lookup may take as long as the
// system's resolver likes, so it is started, not awaited: its answer arrives in a
// PendingLookup that the finder and the waiters share, and a waiter may give up on it
// at any time without waiting for the finder.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "audio/wake_signal.h"
#include "util/result.h"

namespace tavik::audio::speech {

using Addresses = std::vector<boost::asio::ip::tcp::endpoint>;

// The answer to one lookup. Whoever finds it calls finish() once, from any thread; that
// makes wake_descriptor() readable for good, so each waiter's run loop can watch a copy
// of it. Neither side needs the other to still exist.
class PendingLookup {
 public:
  static Result<std::shared_ptr<PendingLookup>> make();
  explicit PendingLookup(WakeSignal wake) : wake_(std::move(wake)) {}

  // The first answer counts; later ones are dropped.
  void finish(Result<Addresses> answer);
  // Nothing until finished.
  std::optional<Result<Addresses>> answer() const;
  // Readable once finished; owned by this lookup.
  int wake_descriptor() const { return wake_.descriptor(); }

 private:
  mutable std::mutex mutex_;
  std::optional<Result<Addresses>> answer_;
  WakeSignal wake_;
};

class NameLookup {
 public:
  virtual ~NameLookup() = default;

  // Starts finding the addresses of `host` (a name or an address literal) at `port`, or
  // joins a lookup of the same already under way. Never waits for the answer.
  virtual Result<std::shared_ptr<PendingLookup>> start(const std::string& host,
                                                       const std::string& port) = 0;
};

}  // namespace tavik::audio::speech
