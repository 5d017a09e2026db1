#include "audio/speech/system_name_lookup.h"

#include <pthread.h>

#include <charconv>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/asio/ip/address.hpp>

namespace tavik::audio::speech {

struct SystemNameLookup::InFlight {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<PendingLookup>> lookups;
};

namespace {

// Not a core thread, so not named with the core's prefix: it is never joined, holds
// nothing of the connection that started it, and quitting leaves it to the process's
// end. Unnamed, it would carry its creator's name and count as a core thread left over.
constexpr const char* kLookupThreadName = "name-lookup";

std::optional<Addresses> literal_address(const std::string& host, const std::string& port) {
  boost::system::error_code not_an_address;
  const auto address = boost::asio::ip::make_address(host, not_an_address);
  if (not_an_address) return std::nullopt;
  unsigned short number = 0;
  const auto [end, parse_error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (parse_error != std::errc() || end != port.data() + port.size()) return std::nullopt;
  return Addresses{{address, number}};
}

}  // namespace

SystemNameLookup::SystemNameLookup(BlockingResolve resolve)
    : resolve_(std::move(resolve)), in_flight_(std::make_shared<InFlight>()) {}

Result<std::shared_ptr<PendingLookup>> SystemNameLookup::start(const std::string& host,
                                                               const std::string& port) {
  if (auto literal = literal_address(host, port)) {
    auto pending = PendingLookup::make();
    if (pending) pending.value()->finish(std::move(*literal));
    return pending;
  }

  std::lock_guard lock(in_flight_->mutex);
  auto key = std::pair(host, port);
  if (const auto found = in_flight_->lookups.find(key); found != in_flight_->lookups.end())
    return found->second;
  auto pending = PendingLookup::make();
  if (!pending) return pending;

  // The thread holds only what it shares: the answer, the list of lookups under way and
  // its own copies of the rest.
  auto look_up = [resolve = resolve_, key, answer = pending.value(), in_flight = in_flight_] {
    Result<Addresses> addresses = make_error("IO error: the name lookup failed");
    try {
      addresses = resolve(key.first, key.second);
    } catch (const std::exception& error) {
      addresses = make_error(std::string("IO error: ") + error.what());
    }
    {
      // Off the list first: a start that sees the answer looks up afresh.
      std::lock_guard lock(in_flight->mutex);
      if (const auto entry = in_flight->lookups.find(key);
          entry != in_flight->lookups.end() && entry->second == answer)
        in_flight->lookups.erase(entry);
    }
    answer->finish(std::move(addresses));
  };
  try {
    std::thread thread(std::move(look_up));
    // Named before start() answers, so that a census taken afterwards (the one at exit
    // among them) never sees it under its creator's name.
    ::pthread_setname_np(thread.native_handle(), kLookupThreadName);
    thread.detach();
  } catch (const std::system_error& error) {
    return make_error(std::string("IO error: cannot start a name lookup: ") + error.what());
  }
  in_flight_->lookups.emplace(std::move(key), pending.value());
  return pending;
}

}  // namespace tavik::audio::speech
