// The sending side of a recognition request: speech.config, then the captured audio in
// batches of one send interval, read from the capture channel when it says that much is
// queued.
#include <fcntl.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <algorithm>
#include <limits>

#include "audio/speech/speech_config_body.h"
#include "audio/speech/speech_connection.h"
#include "audio/speech/speech_connection_internal.h"
#include "audio/speech/speech_messages.h"
#include "audio/wav_header.h"

namespace tavik::audio::speech {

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

  if (const int wake = audio_->wake_descriptor(); wake >= 0) {
    // Our own copy, so the descriptor object may close it whatever the receiver does.
    const int copy = ::fcntl(wake, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0) audio_ready_.emplace(socket_.get_executor(), copy);
  }
  asio::co_spawn(socket_.get_executor(), pump_audio(shared_from_this()), asio::detached);
  co_return Result<void>{};
}

namespace {

// The bytes of one send interval of the stream the WAV header describes; a stream of
// unknown rate is batched by time alone.
std::size_t batch_bytes_for(std::span<const std::uint8_t> header, std::chrono::milliseconds interval) {
  const auto rate = wav_byte_rate(header);
  if (!rate || *rate == 0) return std::numeric_limits<std::size_t>::max();
  const auto bytes = std::uint64_t{*rate} * static_cast<std::uint64_t>(interval.count()) / 1000;
  return static_cast<std::size_t>(std::max<std::uint64_t>(bytes, 1));
}

}  // namespace

asio::awaitable<void> SpeechConnection::pump_audio(std::shared_ptr<SpeechConnection> self) {
  std::vector<platform::Bytes> opening;
  std::vector<std::uint8_t> batch;
  bool first = true;
  std::size_t batch_bytes = std::numeric_limits<std::size_t>::max();
  auto last_send = std::chrono::steady_clock::now();
  while (!self->stopping_ && !self->aborted_) {
    bool open = true;
    if (first) {
      opening.clear();
      open = self->audio_->drain(opening);
      if (!opening.empty()) {
        // The WAV header travels alone, in the message that names the content type.
        const bool sent = co_await self->send_audio(opening.front(), true);
        if (!sent) co_return;
        first = false;
        batch_bytes = batch_bytes_for(opening.front(), self->options_.send_interval);
        for (auto message = opening.begin() + 1; message != opening.end(); ++message)
          batch.insert(batch.end(), message->begin(), message->end());
      }
    } else {
      open = self->audio_->drain_bytes(batch);
    }

    const auto now = std::chrono::steady_clock::now();
    if (!batch.empty() &&
        (!open || batch.size() >= batch_bytes || now - last_send >= self->options_.send_interval)) {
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
    const std::size_t missing = batch_bytes - std::min(batch.size(), batch_bytes);
    if (!batch.empty()) {
      co_await self->wait_for_audio(last_send + self->options_.send_interval, missing);
    } else {
      co_await self->wait_for_audio(std::nullopt, missing);
    }
  }
}

asio::awaitable<void> SpeechConnection::wait_for_audio(
    std::optional<std::chrono::steady_clock::time_point> send_due, std::size_t min_bytes) {
  if (!audio_ready_) {
    // A receiver that cannot wake us is read on a timer.
    pump_timer_.expires_after(options_.drain_interval);
    auto [waited] = co_await pump_timer_.async_wait(use_tuple);
    (void)waited;
    co_return;
  }
  // Enough is queued already: read it at once.
  if (!audio_->want_wake(min_bytes)) co_return;
  if (send_due) {
    // Audio held back for the next batch goes out on time even if no more arrives.
    pump_timer_.expires_at(*send_due);
    pump_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
      if (!error && self->audio_ready_) self->audio_ready_->cancel();
    });
  }
  auto [woken] = co_await audio_ready_->async_wait(asio::posix::descriptor_base::wait_read, use_tuple);
  (void)woken;
  if (send_due) pump_timer_.cancel();
  audio_->woken();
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

}  // namespace tavik::audio::speech
