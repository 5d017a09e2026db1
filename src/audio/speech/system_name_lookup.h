#pragma once
// The name lookup the program uses. An address literal is answered at once; a name is
// looked up on a thread of its own that nobody joins, so giving it up (a stop, quitting,
// the connect deadline) never waits for a resolver that does not answer. Lookups of the
// same host and port still under way are shared: however often the user starts again
// while the network is silent, at most one thread per host and port is left waiting.

#include <functional>
#include <memory>
#include <string>

#include "audio/speech/getaddrinfo_resolve.h"
#include "audio/speech/name_lookup.h"

namespace tavik::audio::speech {

class SystemNameLookup final : public NameLookup {
 public:
  // Blocks until the addresses are found or cannot be.
  using BlockingResolve =
      std::function<Result<Addresses>(const std::string& host, const std::string& port)>;

  explicit SystemNameLookup(BlockingResolve resolve = resolve_with_getaddrinfo);

  Result<std::shared_ptr<PendingLookup>> start(const std::string& host,
                                               const std::string& port) override;

 private:
  struct InFlight;

  BlockingResolve resolve_;
  // Shared with the lookup threads, which outlive this object when they hang.
  std::shared_ptr<InFlight> in_flight_;
};

}  // namespace tavik::audio::speech
