#pragma once
// Our client of the speech service's WebSocket protocol: one connection carries one
// recognition request. It sends speech.config, then the WAV stream from a sample
// receiver in batches, and reads the service's messages as speech events. Everything
// runs on the calling coroutine's single-threaded run loop; cancelling the token closes
// the socket, which ends any wait in progress.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "audio/audio_capture.h"
#include "audio/speech/cancellation_token.h"
#include "audio/speech/lookup_wait.h"
#include "audio/speech/name_lookup.h"
#include "audio/speech/request_id.h"
#include "audio/speech/speech_events.h"
#include "audio/speech/speech_settings.h"
#include "audio/speech/system_name_lookup.h"
#include "util/result.h"

namespace tavik::audio::speech {

class SpeechConnection : public std::enable_shared_from_this<SpeechConnection> {
  struct Passkey {};

 public:
  struct Options {
    // How often a capture channel that cannot wake the connection is emptied. A channel
    // that can wake it is read when it says so.
    std::chrono::milliseconds drain_interval{5};
    // How much sound one audio message carries: a batch leaves as soon as the channel
    // holds that much at the stream's byte rate, or once drained audio has waited this
    // long.
    std::chrono::milliseconds send_interval{20};
    // The name lookup, TCP and TLS together: what the lookup takes, the others lose.
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds close_timeout{2000};
    // Finds the service's addresses; never null. Connections made with copies of these
    // options share it, so a lookup that still hangs is joined, not started again.
    std::shared_ptr<NameLookup> lookup = std::make_shared<SystemNameLookup>();
  };

  static boost::asio::awaitable<Result<std::shared_ptr<SpeechConnection>>> connect(
      SpeechSettings settings, CancellationToken token, Options options);

  SpeechConnection(Passkey, boost::asio::any_io_executor executor,
                   boost::asio::ssl::context tls, Options options);
  ~SpeechConnection();
  SpeechConnection(const SpeechConnection&) = delete;
  SpeechConnection& operator=(const SpeechConnection&) = delete;

  // Opens the recognition request: speech.config, then the audio as it arrives, the
  // WAV header first. Ends the audio with an empty message when the receiver ends.
  boost::asio::awaitable<Result<void>> recognize(std::unique_ptr<SampleReceiver> audio);

  // The next event; nothing once the request is over, the connection is lost (after one
  // error event saying why) or the token was cancelled.
  boost::asio::awaitable<std::optional<SpeechEvent>> next_event();

  // Stops sending audio and closes the connection, waiting at most close_timeout.
  boost::asio::awaitable<void> close();

  // Whether any message of the service arrived on this connection.
  bool heard_from_service() const { return heard_from_service_; }
  // The request id in the hyphenated form.
  const std::string& request_id() const { return request_id_text_; }

 private:
  using Socket = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

  static Result<std::shared_ptr<SpeechConnection>> prepare(boost::asio::any_io_executor executor,
                                                           const SpeechSettings& settings,
                                                           const CancellationToken& token,
                                                           Options options);
  boost::asio::awaitable<Result<void>> open(const SpeechSettings& settings);
  static boost::asio::awaitable<void> pump_audio(std::shared_ptr<SpeechConnection> self);
  // Until the receiver has a batch (or ends), or `send_due` passes.
  boost::asio::awaitable<void> wait_for_audio(std::optional<std::chrono::steady_clock::time_point> send_due,
                                              std::size_t min_bytes);
  boost::asio::awaitable<bool> send_audio(std::span<const std::uint8_t> audio, bool first);
  void stop_pump();
  void abort();

  Options options_;
  boost::asio::ssl::context tls_;
  LookupWait lookup_wait_;
  Socket socket_;
  boost::asio::steady_timer pump_timer_;
  std::optional<boost::asio::posix::stream_descriptor> audio_ready_;  // the receiver's wake-ups
  boost::beast::flat_buffer read_buffer_;
  RequestId request_id_;
  std::string request_id_compact_;
  std::string request_id_text_;
  std::unique_ptr<SampleReceiver> audio_;
  CancellationToken::Registration cancel_registration_;
  bool aborted_ = false;
  bool stopping_ = false;
  bool stream_ended_ = false;
  bool heard_from_service_ = false;
};

}  // namespace tavik::audio::speech
