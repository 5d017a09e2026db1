#include "fake_speech_server.h"

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl/context.hpp>
#include <nlohmann/json.hpp>

#include "fake_speech_server_impl.h"

namespace tavik::testing {

FakeSpeechServer::Impl::Impl(Options options_in)
    : options(std::move(options_in)), tls(ssl::context::tls_server) {
  tls.use_certificate_chain(asio::buffer(options.identity.certificate_pem));
  tls.use_private_key(asio::buffer(options.identity.private_key_pem), ssl::context::pem);
  // Concurrency hint 1: only the one thread started below runs this context.
  io.emplace(1);
  // Port 0 lets the system choose a free port, which is read back on the next line.
  acceptor.emplace(*io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  port = acceptor->local_endpoint().port();
  // Spawned before the thread exists; the coroutine starts once io->run() begins on that thread.
  asio::co_spawn(*io, accept_loop(), asio::detached);
  thread = std::thread([this] { io->run(); });
}

FakeSpeechServer::Impl::~Impl() {
  // Stopping and joining first means no handler is running on the server thread while the members
  // below are destroyed.
  io->stop();
  thread.join();
  // I/O objects go before their run loop; the run loop then drops the open sessions.
  held.clear();
  acceptor.reset();
  io.reset();
}

asio::awaitable<void> FakeSpeechServer::Impl::accept_loop() {
  for (;;) {
    auto [error, socket] = co_await acceptor->async_accept(use_tuple);
    // Any accept error ends the loop, so no further connections are served.
    if (error) co_return;
    boost::system::error_code ignored;
    // Disables Nagle so small WebSocket frames are sent without delay; a failure to set it is
    // ignored.
    socket.set_option(tcp::no_delay(true), ignored);
    std::size_t index;
    {
      std::lock_guard lock(mutex);
      // Taken under the mutex because tcp_accepts() reads the count from the test thread. The
      // first connection gets index 0.
      index = accepts++;
    }
    asio::co_spawn(*io, serve(std::move(socket), options.script(index)), asio::detached);
  }
}

FakeSpeechServer::FakeSpeechServer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

FakeSpeechServer::~FakeSpeechServer() = default;

std::uint16_t FakeSpeechServer::port() const { return impl_->port; }

std::string FakeSpeechServer::endpoint() const {
  return "wss://127.0.0.1:" + std::to_string(impl_->port) + std::string(kPath);
}

std::size_t FakeSpeechServer::tcp_accepts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepts;
}

// Returns a copy, so the caller holds a snapshot that later connections do not change.
std::vector<ObservedConnection> FakeSpeechServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->observed;
}

std::vector<std::string> FakeSpeechServer::violations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->violations;
}

// The script is captured by value, and every call returns its own copy whatever the index.
FakeSpeechServer::Script same_for_every_connection(ConnectionScript script) {
  return [script](std::size_t) { return script; };
}

std::vector<ServiceReply> scripted_turn(std::vector<ServiceReply> middle) {
  std::vector<ServiceReply> replies;
  replies.push_back({"turn.start", R"({"context":{"serviceTag":"fake"}})"});
  replies.push_back({"speech.startDetected", R"({"Offset":1200000})"});
  for (auto& reply : middle) replies.push_back(std::move(reply));
  replies.push_back({"speech.endDetected", R"({"Offset":56700000})"});
  replies.push_back({"turn.end", "{}"});
  return replies;
}

ServiceReply hypothesis(std::string_view text) {
  nlohmann::json body = {{"Text", text}, {"Offset", 1200000}, {"Duration", 5000000}};
  return {"speech.hypothesis", body.dump()};
}

ServiceReply phrase(std::string_view status, std::string_view display_text) {
  nlohmann::json body = {{"RecognitionStatus", status}};
  // DisplayText is left out entirely when empty, so a phrase without text carries no such field.
  if (!display_text.empty()) body["DisplayText"] = display_text;
  body["Offset"] = 1200000;
  body["Duration"] = 9000000;
  return {"speech.phrase", body.dump()};
}

}  // namespace tavik::testing
