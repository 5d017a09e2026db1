#include "audio/speech/speech_connection.h"

#include <openssl/ssl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/field.hpp>

#include "audio/speech/speech_config_body.h"
#include "audio/speech/speech_errors.h"
#include "audio/speech/speech_messages.h"
#include "audio/speech/tls_context.h"

namespace tavik::audio::speech {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;

namespace {

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

std::string now_timestamp() { return iso8601_utc(std::chrono::system_clock::now()); }

Error cancelled_error() { return make_error(describe_io_error(asio::error::operation_aborted)); }

}  // namespace

SpeechConnection::SpeechConnection(Passkey, asio::any_io_executor executor, ssl::context tls,
                                   Options options)
    : options_(options),
      tls_(std::move(tls)),
      resolver_(executor),
      socket_(executor, tls_),
      pump_timer_(executor),
      request_id_(RequestId::random()),
      request_id_compact_(request_id_.compact()),
      request_id_text_(request_id_.hyphenated()) {}

SpeechConnection::~SpeechConnection() = default;

Result<std::shared_ptr<SpeechConnection>> SpeechConnection::prepare(
    asio::any_io_executor executor, const SpeechSettings& settings, const CancellationToken& token,
    Options options) {
  // The trust settings must be complete before the TLS stream is made from them.
  ssl::context tls(ssl::context::tls_client);
  auto configured = configure_client_tls(tls, settings.ca_file);
  if (!configured) return make_error(configured.error());

  auto connection =
      std::make_shared<SpeechConnection>(Passkey{}, executor, std::move(tls), options);
  std::weak_ptr<SpeechConnection> weak = connection;
  connection->cancel_registration_ = token.on_cancel(executor, [weak] {
    if (auto alive = weak.lock()) alive->abort();
  });
  return connection;
}

asio::awaitable<Result<std::shared_ptr<SpeechConnection>>> SpeechConnection::connect(
    SpeechSettings settings, CancellationToken token, Options options) {
  auto prepared = prepare(co_await asio::this_coro::executor, settings, token, options);
  if (!prepared) co_return prepared;
  auto opened = co_await prepared.value()->open(settings);
  if (!opened) co_return make_error(opened.error());
  co_return prepared;
}

asio::awaitable<Result<void>> SpeechConnection::open(const SpeechSettings& settings) {
  const SpeechEndpoint& endpoint = settings.endpoint;

  auto [resolve_error, addresses] =
      co_await resolver_.async_resolve(endpoint.host, endpoint.port, use_tuple);
  if (aborted_) co_return cancelled_error();
  if (resolve_error) co_return make_error(describe_io_error(resolve_error));

  auto& tcp = beast::get_lowest_layer(socket_);
  tcp.expires_after(options_.connect_timeout);
  auto [connect_error, peer] = co_await tcp.async_connect(addresses, use_tuple);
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
  co_return Result<void>{};
}

asio::awaitable<Result<void>> SpeechConnection::recognize(std::unique_ptr<SampleReceiver> audio) {
  audio_ = std::move(audio);
  const std::string config =
      make_text_message("speech.config", request_id_compact_, now_timestamp(),
                        "application/json; charset=utf-8",
                        make_speech_config_body(local_client_description()));
  socket_.text(true);
  auto [error, written] = co_await socket_.async_write(asio::buffer(config), use_tuple);
  (void)written;
  if (aborted_) co_return cancelled_error();
  if (error) co_return make_error(describe_io_error(error));

  asio::co_spawn(socket_.get_executor(), pump_audio(shared_from_this()), asio::detached);
  co_return Result<void>{};
}

asio::awaitable<void> SpeechConnection::pump_audio(std::shared_ptr<SpeechConnection> self) {
  std::vector<platform::Bytes> drained;
  std::vector<std::uint8_t> batch;
  bool first = true;
  auto last_send = std::chrono::steady_clock::now();
  while (!self->stopping_ && !self->aborted_) {
    drained.clear();
    const bool open = self->audio_->drain(drained);

    std::size_t next = 0;
    if (first && !drained.empty()) {
      // The WAV header travels alone, in the message that names the content type.
      const bool sent = co_await self->send_audio(drained.front(), true);
      if (!sent) co_return;
      first = false;
      next = 1;
    }
    for (; next < drained.size(); ++next)
      batch.insert(batch.end(), drained[next].begin(), drained[next].end());

    const auto now = std::chrono::steady_clock::now();
    if (!batch.empty() && (!open || now - last_send >= self->options_.send_interval)) {
      const bool sent = co_await self->send_audio(batch, false);
      if (!sent) co_return;
      batch.clear();
      last_send = now;
    }
    if (!open) {
      // The capture has ended: an empty audio message ends the stream for the service.
      co_await self->send_audio({}, first);
      co_return;
    }
    self->pump_timer_.expires_after(self->options_.drain_interval);
    auto [waited] = co_await self->pump_timer_.async_wait(use_tuple);
    (void)waited;
  }
}

asio::awaitable<bool> SpeechConnection::send_audio(std::span<const std::uint8_t> audio,
                                                   bool first) {
  if (stopping_ || aborted_) co_return false;
  const auto message = make_audio_message(request_id_compact_, now_timestamp(), first, audio);
  socket_.binary(true);
  auto [error, written] = co_await socket_.async_write(asio::buffer(message), use_tuple);
  (void)written;
  co_return !error;
}

asio::awaitable<std::optional<SpeechEvent>> SpeechConnection::next_event() {
  while (!stream_ended_) {
    read_buffer_.clear();
    auto [error, size] = co_await socket_.async_read(read_buffer_, use_tuple);
    (void)size;
    if (error) {
      stream_ended_ = true;
      if (aborted_) co_return std::nullopt;
      co_return SpeechEvent{SpeechError{describe_read_error(error, socket_.reason())}};
    }
    if (!socket_.got_text()) continue;  // the service sends nothing binary we use
    heard_from_service_ = true;

    auto message = parse_text_message(beast::buffers_to_string(read_buffer_.data()));
    if (!message)
      co_return SpeechEvent{SpeechError{"Invalid response from server: " + message.error()}};
    auto interpreted = interpret_service_message(*message, request_id_text_);
    if (interpreted.ends_stream) stream_ended_ = true;
    if (interpreted.event) co_return std::move(interpreted.event);
  }
  co_return std::nullopt;
}

asio::awaitable<void> SpeechConnection::close() {
  stopping_ = true;
  pump_timer_.cancel();
  if (aborted_ || !socket_.is_open()) co_return;
  socket_.set_option(websocket::stream_base::timeout{
      options_.close_timeout, websocket::stream_base::none(), false});
  auto [error] = co_await socket_.async_close(websocket::close_code::normal, use_tuple);
  (void)error;
}

void SpeechConnection::abort() {
  aborted_ = true;
  stopping_ = true;
  resolver_.cancel();
  beast::get_lowest_layer(socket_).close();
  pump_timer_.cancel();
}

}  // namespace tavik::audio::speech
