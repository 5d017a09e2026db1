// The stand-in service's side of a connection up to the WebSocket: the TLS handshake, the
// upgrade request, and the refusal that some scripts ask for.
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "fake_speech_server_impl.h"

namespace tavik::testing {

asio::awaitable<void> FakeSpeechServer::Impl::serve(tcp::socket socket, ConnectionScript script) {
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

  co_await run_session(std::move(stream), std::move(request), std::move(script), index);
}

}  // namespace tavik::testing
