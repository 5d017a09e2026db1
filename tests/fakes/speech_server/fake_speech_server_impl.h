#pragma once
// The inside of FakeSpeechServer, shared by its parts: the run loop and the public calls
// (fake_speech_server.cpp), the protocol checks (speech_protocol_checks.cpp), the TLS and
// HTTP upgrade (fake_speech_upgrade.cpp) and the WebSocket session
// (fake_speech_session.cpp). Each Beast operation is compiled in one of them only.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "fake_speech_server.h"

namespace tavik::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

inline constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
inline constexpr std::string_view kPath = "/speech/recognition/conversation/cognitiveservices/v1";

using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using UpgradeRequest = http::request<http::string_body>;

// Header lines "Name: value" separated by CRLF, read independently of the client's code.
std::map<std::string, std::string> read_headers(std::string_view block);
std::string reply_message(const ServiceReply& reply, std::string_view request_id);
// Whether an audio message's samples are anything but silence (all bytes zero).
bool carries_sound(const std::string& bytes);

struct FakeSpeechServer::Impl {
  explicit Impl(Options options_in);
  ~Impl();

  void violation(std::string text);

  template <class Change>
  void observe(std::size_t index, Change change) {
    std::lock_guard lock(mutex);
    change(observed[index]);
  }

  asio::awaitable<void> accept_loop();
  // TLS, then the upgrade request; a refused upgrade ends here.
  asio::awaitable<void> serve(tcp::socket socket, ConnectionScript script);
  // The WebSocket from the accepted upgrade on: reads and checks, answers by the script.
  asio::awaitable<void> run_session(TlsStream stream, UpgradeRequest request, ConnectionScript script,
                                    std::size_t index);

  std::size_t check_upgrade_request(const UpgradeRequest& request);
  void check_text(std::size_t index, std::string_view text, std::string& request_id);
  void check_audio(std::size_t index, const std::string& bytes, const std::string& request_id);

  Options options;
  ssl::context tls;
  std::optional<asio::io_context> io;
  std::optional<tcp::acceptor> acceptor;
  std::vector<tcp::socket> held;  // run-loop thread only
  std::uint16_t port = 0;
  std::thread thread;

  mutable std::mutex mutex;
  std::size_t accepts = 0;
  std::vector<ObservedConnection> observed;
  std::vector<std::string> violations;
};

}  // namespace tavik::testing
