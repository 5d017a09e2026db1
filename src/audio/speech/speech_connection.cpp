// The connection's life around its traffic: making it, reading the service's events and
// closing. Opening (speech_connection_open.cpp) and sending audio (speech_audio_pump.cpp)
// live apart, so each kind of socket operation is compiled in one place only.
#include "audio/speech/speech_connection.h"

#include <boost/asio/this_coro.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "audio/speech/speech_connection_internal.h"
#include "audio/speech/speech_errors.h"
#include "audio/speech/speech_messages.h"
#include "audio/speech/tls_context.h"

namespace tavik::audio::speech {

// Members initialize in declaration order, so tls_ exists before socket_ is built on it, and
// request_id_ exists before its compact and hyphenated forms are taken from it.
SpeechConnection::SpeechConnection(Passkey, asio::any_io_executor executor, ssl::context tls,
                                   Options options)
    : options_(options),
      tls_(std::move(tls)),
      lookup_wait_(executor),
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
  // The callback holds only a weak pointer, so the token does not keep the connection alive, and a
  // cancel after the connection is destroyed finds nothing to abort.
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
  // On a failed open only the error is passed on, and the prepared connection is released with the
  // result.
  auto opened = co_await prepared.value()->open(settings);
  if (!opened) co_return make_error(opened.error());
  co_return prepared;
}

asio::awaitable<std::optional<SpeechEvent>> SpeechConnection::next_event() {
  while (!stream_ended_) {
    read_buffer_.clear();
    auto [error, size] = co_await socket_.async_read(read_buffer_, use_tuple);
    (void)size;
    if (error) {
      stream_ended_ = true;
      // After abort, the read fails because we closed the socket ourselves, so the stream ends
      // silently instead of with an error event.
      if (aborted_) co_return std::nullopt;
      co_return SpeechEvent{SpeechError{describe_read_error(error, socket_.reason())}};
    }
    if (!socket_.got_text()) continue;  // the service sends nothing binary we use
    heard_from_service_ = true;

    auto message = parse_text_message(beast::buffers_to_string(read_buffer_.data()));
    // A malformed message yields an error event but leaves stream_ended_ false, so the next call
    // goes on reading.
    if (!message)
      co_return SpeechEvent{SpeechError{"Invalid response from server: " + message.error()}};
    auto interpreted = interpret_service_message(*message, request_id_text_);
    if (interpreted.ends_stream) stream_ended_ = true;
    // Messages interpreted as nothing loop to the next read; turn.end still returns its
    // SessionEnded, and only the next call returns nothing.
    if (interpreted.event) co_return std::move(interpreted.event);
  }
  co_return std::nullopt;
}

asio::awaitable<void> SpeechConnection::close() {
  stopping_ = true;
  stop_pump();
  // An aborted or never-opened socket has no close handshake to perform.
  if (aborted_ || !socket_.is_open()) co_return;
  // Only the close handshake is bounded here, and its result is ignored because the connection
  // ends either way.
  socket_.set_option(websocket::stream_base::timeout{
      options_.close_timeout, websocket::stream_base::none(), false});
  auto [error] = co_await socket_.async_close(websocket::close_code::normal, use_tuple);
  (void)error;
}

void SpeechConnection::abort() {
  aborted_ = true;
  stopping_ = true;
  lookup_wait_.cancel();
  // Closing the TCP layer makes a pending connect, handshake or read complete with an error, which
  // the awaiting code then checks together with aborted_.
  beast::get_lowest_layer(socket_).close();
  stop_pump();
}

void SpeechConnection::stop_pump() {
  pump_timer_.cancel();
  if (audio_ready_) audio_ready_->cancel();
}

}  // namespace tavik::audio::speech
