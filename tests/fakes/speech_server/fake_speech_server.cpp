#include "fake_speech_server.h"

#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

namespace tavik::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::string_view kPath = "/speech/recognition/conversation/cognitiveservices/v1";

bool is_compact_uuid(std::string_view text) {
  static const std::regex pattern("^[0-9a-f]{32}$");
  return std::regex_match(text.begin(), text.end(), pattern);
}

bool is_timestamp(std::string_view text) {
  static const std::regex pattern(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$)");
  return std::regex_match(text.begin(), text.end(), pattern);
}

// Header lines "Name: value" separated by CRLF, read independently of the client's code.
std::map<std::string, std::string> read_headers(std::string_view block) {
  std::map<std::string, std::string> headers;
  std::size_t start = 0;
  while (start < block.size()) {
    auto end = block.find("\r\n", start);
    if (end == std::string_view::npos) end = block.size();
    const auto line = block.substr(start, end - start);
    const auto colon = line.find(": ");
    if (colon != std::string_view::npos)
      headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
    else if (!line.empty())
      headers["<malformed>"] = std::string(line);
    start = end + 2;
  }
  return headers;
}

std::string reply_message(const ServiceReply& reply, std::string_view request_id) {
  return "Path: " + reply.path + "\r\nX-RequestId: " + std::string(request_id) +
         "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" + reply.body;
}

// Whether an audio message's samples are anything but silence (all bytes zero).
bool carries_sound(const std::string& bytes) {
  if (bytes.size() < 2) return false;
  const std::size_t length = (static_cast<unsigned char>(bytes[0]) << 8) |
                             static_cast<unsigned char>(bytes[1]);
  if (bytes.size() <= 2 + length) return false;
  return bytes.find_first_not_of('\0', 2 + length) != std::string::npos;
}

}  // namespace

struct FakeSpeechServer::Impl {
  using WebSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

  explicit Impl(Options options_in)
      : options(std::move(options_in)), tls(ssl::context::tls_server) {
    tls.use_certificate_chain(asio::buffer(options.identity.certificate_pem));
    tls.use_private_key(asio::buffer(options.identity.private_key_pem), ssl::context::pem);
    io.emplace(1);
    acceptor.emplace(*io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port = acceptor->local_endpoint().port();
    asio::co_spawn(*io, accept_loop(), asio::detached);
    thread = std::thread([this] { io->run(); });
  }

  ~Impl() {
    io->stop();
    thread.join();
    // I/O objects go before their run loop; the run loop then drops the open sessions.
    held.clear();
    acceptor.reset();
    io.reset();
  }

  void violation(std::string text) {
    std::lock_guard lock(mutex);
    violations.push_back(std::move(text));
  }

  template <class Change>
  void observe(std::size_t index, Change change) {
    std::lock_guard lock(mutex);
    change(observed[index]);
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto [error, socket] = co_await acceptor->async_accept(use_tuple);
      if (error) co_return;
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::size_t index;
      {
        std::lock_guard lock(mutex);
        index = accepts++;
      }
      asio::co_spawn(*io, serve(std::move(socket), options.script(index)), asio::detached);
    }
  }

  std::size_t check_upgrade_request(const http::request<http::string_body>& request) {
    ObservedConnection seen;
    seen.target = std::string(request.target());
    const std::string expected_target =
        std::string(kPath) + "?language=en-GB&format=simple&profanity=masked&storeAudio=false";
    if (seen.target != expected_target) violation("unexpected target " + seen.target);
    seen.key_matches = request["Ocp-Apim-Subscription-Key"] == kTestSubscriptionKey;
    if (!seen.key_matches) violation("wrong or missing subscription key");
    seen.connection_id = std::string(request["X-ConnectionId"]);
    if (!is_compact_uuid(seen.connection_id))
      violation("X-ConnectionId is not a UUID without hyphens: " + seen.connection_id);
    std::lock_guard lock(mutex);
    observed.push_back(std::move(seen));
    return observed.size() - 1;
  }

  void check_text(std::size_t index, std::string_view text, std::string& request_id) {
    const auto blank = text.find("\r\n\r\n");
    if (blank == std::string_view::npos) {
      violation("text message without an empty line after its headers");
      return;
    }
    auto headers = read_headers(text.substr(0, blank + 2));
    const std::string path = headers["Path"];
    bool first = false;
    observe(index, [&](ObservedConnection& seen) {
      first = seen.text_paths.empty() && seen.audio_messages == 0;
      seen.text_paths.push_back(path);
    });
    if (first && path != "speech.config") violation("first message is " + path);
    if (!is_compact_uuid(headers["X-RequestId"])) violation("text message without a request id");
    if (!is_timestamp(headers["X-Timestamp"])) violation("bad X-Timestamp " + headers["X-Timestamp"]);
    if (headers["Content-Type"].empty()) violation("text message without Content-Type");
    if (path == "speech.config") {
      request_id = headers["X-RequestId"];
      observe(index, [&](ObservedConnection& seen) { seen.request_id = request_id; });
      const auto body = nlohmann::json::parse(text.substr(blank + 4), nullptr, false);
      if (body.is_discarded() || !body.contains("context") ||
          !body["context"].contains("system") || !body["context"].contains("os") ||
          body["context"]["audio"]["source"]["connectivity"] != "Unknown")
        violation("speech.config body lacks its context");
    }
  }

  void check_audio(std::size_t index, const std::string& bytes, const std::string& request_id) {
    if (bytes.size() < 2) {
      violation("audio message shorter than its length prefix");
      return;
    }
    const std::size_t length = (static_cast<unsigned char>(bytes[0]) << 8) |
                               static_cast<unsigned char>(bytes[1]);
    if (bytes.size() < 2 + length) {
      violation("audio message shorter than its header length");
      return;
    }
    auto headers = read_headers(std::string_view(bytes).substr(2, length));
    const std::string_view body = std::string_view(bytes).substr(2 + length);
    if (headers["Path"] != "audio") violation("binary message with Path " + headers["Path"]);
    if (request_id.empty()) violation("audio before speech.config");
    if (headers["X-RequestId"] != request_id) violation("audio with another request id");
    if (!is_timestamp(headers["X-Timestamp"])) violation("audio without a good X-Timestamp");
    if (headers.count("<malformed>") != 0) violation("malformed audio header line");
    observe(index, [&](ObservedConnection& seen) {
      if (seen.audio_messages == 0) {
        seen.first_audio_is_wav = headers["Content-Type"] == "audio/wav" &&
                                  body.substr(0, 4) == "RIFF" && body.size() >= 44;
        if (!seen.first_audio_is_wav) violation("first audio message is not a WAV header");
      } else {
        seen.audio_bytes += body.size();
      }
      ++seen.audio_messages;
      if (body.empty()) seen.audio_ended = true;
    });
  }

  asio::awaitable<bool> send_replies(WebSocket& ws, const ConnectionScript& script,
                                     const std::string& request_id) {
    bool first = true;
    for (const auto& reply : script.replies) {
      if (!first && script.reply_interval.count() > 0) {
        asio::steady_timer pause(ws.get_executor(), script.reply_interval);
        auto [paused] = co_await pause.async_wait(use_tuple);
        (void)paused;
      }
      first = false;
      const std::string message = reply_message(reply, request_id);
      ws.text(true);
      auto [error, written] = co_await ws.async_write(asio::buffer(message), use_tuple);
      (void)written;
      if (error) co_return false;
      if (options.on_reply_written)
        options.on_reply_written(reply.path, std::chrono::steady_clock::now());
    }
    if (script.then == ConnectionScript::Then::Close) {
      auto [error] = co_await ws.async_close(websocket::close_code::normal, use_tuple);
      (void)error;
      co_return false;
    }
    co_return true;
  }

  asio::awaitable<void> serve(tcp::socket socket, ConnectionScript script) {
    if (script.mode == ConnectionScript::Mode::StallTls) {
      held.push_back(std::move(socket));
      co_return;
    }
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
    auto [handshake_error] = co_await stream.async_handshake(ssl::stream_base::server, use_tuple);
    if (handshake_error) co_return;  // e.g. a client that does not trust us

    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    auto [read_error, read] = co_await http::async_read(stream, buffer, request, use_tuple);
    (void)read;
    if (read_error) co_return;
    const std::size_t index = check_upgrade_request(request);

    if (script.mode == ConnectionScript::Mode::RejectUpgrade) {
      http::response<http::string_body> response{static_cast<http::status>(script.reject_status),
                                                 request.version()};
      response.set(http::field::content_type, "text/plain");
      response.body() = "refused";
      response.keep_alive(false);
      response.prepare_payload();
      auto [write_error, written] = co_await http::async_write(stream, response, use_tuple);
      (void)write_error;
      (void)written;
      co_return;
    }

    WebSocket ws(std::move(stream));
    auto [accept_error] = co_await ws.async_accept(request, use_tuple);
    if (accept_error) co_return;

    std::string request_id;
    bool replied = false;
    if (script.reply_after_audio_messages == 0) {
      replied = true;
      const bool open = co_await send_replies(ws, script, request_id);
      if (!open) co_return;
    }
    for (;;) {
      beast::flat_buffer message;
      auto [error, size] = co_await ws.async_read(message, use_tuple);
      (void)size;
      if (error) co_return;
      const std::string bytes = beast::buffers_to_string(message.data());
      if (ws.got_text()) {
        check_text(index, bytes, request_id);
        continue;
      }
      check_audio(index, bytes, request_id);
      std::size_t audio_messages = 0;
      observe(index, [&](ObservedConnection& seen) { audio_messages = seen.audio_messages; });
      if (!replied && script.reply_on_sound && audio_messages > 1 && carries_sound(bytes)) {
        replied = true;
        const bool open = co_await send_replies(ws, script, request_id);
        if (!open) co_return;
      }
      if (!replied && audio_messages >= script.reply_after_audio_messages) {
        replied = true;
        const bool open = co_await send_replies(ws, script, request_id);
        if (!open) co_return;
      }
      if (script.stall_after_audio_messages != 0 &&
          audio_messages >= script.stall_after_audio_messages) {
        // Hold the connection without reading: the client's writes back up.
        asio::steady_timer forever(ws.get_executor(), std::chrono::hours(24));
        auto [stalled] = co_await forever.async_wait(use_tuple);
        (void)stalled;
        co_return;
      }
    }
  }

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

std::vector<ObservedConnection> FakeSpeechServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->observed;
}

std::vector<std::string> FakeSpeechServer::violations() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->violations;
}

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
  if (!display_text.empty()) body["DisplayText"] = display_text;
  body["Offset"] = 1200000;
  body["Duration"] = 9000000;
  return {"speech.phrase", body.dump()};
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tavik::testing
