// The program's name lookup: address literals, the system's resolver, and lookups that
// hang while their waiters give up.
#include <gtest/gtest.h>

#include <netdb.h>

#include <cerrno>
#include <iostream>
#include <thread>
#include <tuple>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "audio/speech/lookup_wait.h"
#include "audio/speech/speech_errors.h"
#include "audio/speech/system_name_lookup.h"
#include "support/eventually.h"
#include "test_doubles.h"
#include "util/thread_names.h"

namespace tavik::audio::speech {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using Endpoint = asio::ip::tcp::endpoint;
using testing::HeldResolve;

enum class Waiter { Stays, GivesUp };

// Waits for the lookup on a run loop of its own, as a connection does, for at most
// `limit`; a waiter that gives up cancels the wait as soon as it is under way.
Result<Addresses> wait_for(std::shared_ptr<PendingLookup> pending, std::chrono::milliseconds limit,
                           Waiter waiter = Waiter::Stays) {
  asio::io_context loop(1);
  LookupWait wait(loop.get_executor());
  std::optional<Result<Addresses>> outcome;
  asio::co_spawn(
      loop,
      [&]() -> asio::awaitable<void> {
        if (waiter == Waiter::GivesUp) asio::post(loop, [&] { wait.cancel(); });
        auto answer = co_await wait.wait(pending, std::chrono::steady_clock::now() + limit);
        outcome.emplace(std::move(answer));
      },
      asio::detached);
  loop.run();
  return *outcome;
}

Endpoint endpoint(const char* address, unsigned short port) {
  return {asio::ip::make_address(address), port};
}

TEST(SystemNameLookup, AddressLiteralsAreAnsweredAtOnce) {
  HeldResolve never_released;  // a literal that went to the resolver would never be answered
  SystemNameLookup lookup(never_released.function());
  const std::pair<std::string, Endpoint> cases[] = {
      {"127.0.0.1", endpoint("127.0.0.1", 8443)},
      {"::1", endpoint("::1", 8443)},
  };
  for (const auto& [host, expected] : cases) {
    SCOPED_TRACE(host);
    auto pending = lookup.start(host, "8443");
    ASSERT_TRUE(pending) << pending.error();
    const auto answer = pending.value()->answer();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(*answer) << answer->error();
    EXPECT_EQ(answer->value(), Addresses{expected});
  }
}

TEST(SystemNameLookup, NamesGoToTheSystemsResolver) {
  SystemNameLookup lookup;
  const auto local = wait_for(lookup.start("localhost", "8443").value(), 5s);
  ASSERT_TRUE(local) << local.error();
  ASSERT_FALSE(local->empty());
  for (const auto& address : local.value()) {
    EXPECT_TRUE(address.address().is_loopback()) << address;
    EXPECT_EQ(address.port(), 8443);
  }
  const auto no_service = wait_for(lookup.start("localhost", "no-such-service").value(), 5s);
  ASSERT_FALSE(no_service);
  EXPECT_EQ(no_service.error(), "IO error: Service not found");
}

TEST(SystemNameLookup, FailuresAreWordedAsAsiosResolverWordedThem) {
  const std::tuple<int, int, std::string> cases[] = {
      {EAI_NONAME, 0, "IO error: Host not found (authoritative)"},
      {EAI_AGAIN, 0, "IO error: Host not found (non-authoritative), try again later"},
      {EAI_SYSTEM, ECONNREFUSED, "IO error: Connection refused"},
  };
  for (const auto& [code, os_error, text] : cases)
    EXPECT_EQ(describe_io_error(lookup_error(code, os_error)), text);
}

TEST(SystemNameLookup, LookupsOfOneHostAndPortUnderWayAreShared) {
  HeldResolve held;
  SystemNameLookup lookup(held.function());
  const auto first = lookup.start("speech.test", "443").value();
  const auto again = lookup.start("speech.test", "443").value();
  const auto other_port = lookup.start("speech.test", "444").value();
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other_port);
  ASSERT_TRUE(testing::eventually([&] { return held.calls() == 2; }));

  const Endpoint address = endpoint("192.0.2.7", 443);
  held.release(Addresses{address});
  const auto answer = wait_for(again, 5s);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value(), Addresses{address});
  ASSERT_TRUE(wait_for(other_port, 5s));

  // An answered lookup is not kept: the next start asks the resolver again.
  EXPECT_NE(lookup.start("speech.test", "443").value(), first);
  EXPECT_TRUE(testing::eventually([&] { return held.calls() == 3; }));
}

TEST(SystemNameLookup, AWaiterGivesUpAtOnceAndTheLookupEndsAloneLater) {
  HeldResolve held;
  std::weak_ptr<PendingLookup> abandoned;
  {
    auto lookup = std::make_unique<SystemNameLookup>(held.function());
    std::shared_ptr<PendingLookup> pending;
    // Started from a core thread, as the transcription's thread starts it.
    std::thread([&] {
      name_this_thread("lookup-test");
      pending = lookup->start("speech.test", "443").value();
    }).join();
    abandoned = pending;
    ASSERT_TRUE(testing::eventually([&] { return held.calls() == 1; }));
    // The hung lookup's thread is not taken for a core thread left running.
    EXPECT_EQ(running_core_threads(), std::vector<std::string>{});

    const auto begun = std::chrono::steady_clock::now();
    // Far past the bound checked, yet a broken cancel fails the test instead of hanging it.
    const auto answer = wait_for(pending, 30s, Waiter::GivesUp);
    const auto took = std::chrono::steady_clock::now() - begun;
    std::cout << "giving up a hung lookup took "
              << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us\n";
    EXPECT_LT(took, 5s);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "IO error: Operation canceled");
  }
  // The waiter, its run loop and the lookup are gone when the resolver answers at last.
  held.release(Addresses{endpoint("192.0.2.7", 443)});
  EXPECT_TRUE(testing::eventually([&] { return abandoned.expired(); }));
}

}  // namespace
}  // namespace tavik::audio::speech
