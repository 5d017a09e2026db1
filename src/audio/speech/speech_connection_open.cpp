// Opening a connection: name lookup, TCP, TLS with the server name checked, and the
// WebSocket upgrade with the subscription key.
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/http/field.hpp>

#include "audio/speech/speech_connection.h"
#include "audio/speech/speech_connection_internal.h"
#include "audio/speech/speech_errors.h"

namespace tavik::audio::speech {

asio::awaitable<Result<void>> SpeechConnection::open(const SpeechSettings& settings) {
  const SpeechEndpoint& endpoint = settings.endpoint;

  // One deadline for the lookup, TCP and TLS.
  const auto deadline = std::chrono::steady_clock::now() + options_.connect_timeout;
  auto lookup = options_.lookup->start(endpoint.host, endpoint.port);
  if (!lookup) co_return lookup.failure();
  // A lookup left behind here goes on alone: its thread touches nothing of ours.
  auto addresses = co_await lookup_wait_.wait(std::move(lookup).value(), deadline);
  if (aborted_) co_return cancelled_error();
  if (!addresses) co_return addresses.failure();

  auto& tcp = beast::get_lowest_layer(socket_);
  tcp.expires_at(deadline);
  auto [connect_error, peer] = co_await tcp.async_connect(addresses.value(), use_tuple);
  (void)peer;
  if (aborted_) co_return cancelled_error();
  if (connect_error) co_return make_error(describe_io_error(connect_error));
  // Small audio messages go out at once instead of waiting for the service's ACKs.
  boost::system::error_code no_delay_error;
  tcp.socket().set_option(asio::ip::tcp::no_delay(true), no_delay_error);

  // Server names go in SNI; an address literal is not a name and is checked against the
  // certificate's IP entries instead.
  boost::system::error_code not_an_address;
  (void)asio::ip::make_address(endpoint.host, not_an_address);
  if (not_an_address &&
      SSL_set_tlsext_host_name(socket_.next_layer().native_handle(), endpoint.host.c_str()) != 1)
    co_return make_error("IO error: cannot set the TLS server name");
  socket_.next_layer().set_verify_callback(ssl::host_name_verification(endpoint.host));

  auto [tls_error] =
      co_await socket_.next_layer().async_handshake(ssl::stream_base::client, use_tuple);
  if (aborted_) co_return cancelled_error();
  if (tls_error) co_return make_error(describe_io_error(tls_error));

  // From here the WebSocket layer keeps its own time limits.
  tcp.expires_never();
  socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
  socket_.set_option(websocket::stream_base::decorator(
      [key = settings.subscription_key,
       connection_id = RequestId::random().compact()](websocket::request_type& request) {
        request.set(beast::http::field::user_agent, "tavik-desktop");
        request.set("Ocp-Apim-Subscription-Key", key);
        request.set("X-ConnectionId", connection_id);
      }));

  websocket::response_type response;
  auto [upgrade_error] = co_await socket_.async_handshake(response, endpoint.host_header(),
                                                          endpoint.target, use_tuple);
  if (aborted_) co_return cancelled_error();
  if (upgrade_error == websocket::error::upgrade_declined)
    co_return make_error(describe_handshake_status(response.result_int()));
  if (upgrade_error) co_return make_error(describe_io_error(upgrade_error));

  socket_.read_message_max(1U << 20);
  // A batch of audio leaves as one frame in one TLS record and one write, instead of
  // 4 KB fragments each masked, sealed and written on its own.
  socket_.auto_fragment(false);
  socket_.write_buffer_bytes(AUDIO_WRITE_BUFFER_BYTES);
  co_return Result<void>{};
}

}  // namespace tavik::audio::speech
