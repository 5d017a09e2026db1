/*
 * Runs live transcription on a single-threaded Asio loop. run_transcription_thread builds the
 * io_context and spawns transcription_task_loop. That loop repeats transcribe turns, waits
 * according to ReconnectBackoff after a turn that never heard from the service, and stops at the
 * first failure or at cancellation. Each turn reads the settings, connects, opens and plays a
 * capture, and starts recognition. It then prints each speech event to the console and sends the
 * result events to the page as JSON over the EventChannel.
 */
#include "audio/stt.h"

#include <exception>
#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

// GCC 12 at -O2 reports a new/delete mismatch on this file's coroutine frames that isn't
// there: Asio's awaitable frames allocate and free through one class-specific pair. A
// false positive of that compiler only, so it is silenced for it alone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace tavik::audio {

namespace asio = boost::asio;

namespace {

// Lets std::visit take one lambda per alternative; the deduction guide below builds it from the
// lambdas without naming their types.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

const std::string kSpeechRule(41, '#');

Json event_message(const char* name, Json data) {
  Json message = Json::object();
  message["event"] = name;
  message["data"] = std::move(data);
  return message;
}

// Prints and pushes one speech event. Returns the channel's error when a push that the
// transcription cannot do without failed.
std::optional<std::string> handle_event(const speech::SpeechEvent& event, Console& console,
                                        platform::EventChannel& channel) {
  // A failed send hands back the channel's error, and transcribe then ends the turn as Failed with
  // tell_page off, because the channel itself has failed.
  auto push = [&](const TranscriptionEvent& message) -> std::optional<std::string> {
    auto sent = channel.send(to_json(message));
    if (!sent) return sent.error();
    return std::nullopt;
  };
  return std::visit(
      Overloaded{
          [&](const speech::SessionStarted& e) -> std::optional<std::string> {
            console.out("Session Started " + e.request_id);
            return std::nullopt;
          },
          [&](const speech::SessionEnded& e) -> std::optional<std::string> {
            console.out("Session Ended " + e.request_id);
            return std::nullopt;
          },
          [&](const speech::SpeechStartDetected& e) -> std::optional<std::string> {
            console.out(kSpeechRule);
            console.out("OFFSET " + std::to_string(e.offset));
            return std::nullopt;
          },
          [&](const speech::SpeechEndDetected& e) -> std::optional<std::string> {
            console.out("OFFSET " + std::to_string(e.offset));
            console.out(kSpeechRule);
            return std::nullopt;
          },
          [&](const speech::PartialResult& e) -> std::optional<std::string> {
            console.out("Recognizing => " + e.text);
            return push(IntrimEvent{e.request_id, e.text});
          },
          [&](const speech::FinalResult& e) -> std::optional<std::string> {
            console.out("Recognized => " + e.text);
            return push(FinalEvent{unix_millis_now(), e.request_id, e.text});
          },
          [&](const speech::NoMatch& e) -> std::optional<std::string> {
            console.out("Unmatched => " + e.request_id);
            return push(UnMatchEvent{});
          },
          [&](const speech::SpeechError& e) -> std::optional<std::string> {
            // The page may be gone; listening goes on regardless.
            (void)push(ErrorEvent{e.message});
            return std::nullopt;
          },
      },
      event);
}

// tell_page is set because these failures happen while the channel still works. heard_from_service
// stays false, which does not matter because the task loop stops on any failure.
TurnOutcome failed(std::string line) {
  return {TurnOutcome::Kind::Failed, false, std::move(line), true};
}

TurnOutcome cancelled() { return {TurnOutcome::Kind::Cancelled, false, {}, false}; }

// A capture that stopped for good ends the transcription: without sound, no turn can hear
// anything until a sound server is back, which a new start finds.
std::optional<TurnOutcome> capture_stopped(const CaptureFault& fault) {
  // An empty description means the capture is still running, so the turn goes on.
  auto description = fault.description();
  if (!description) return std::nullopt;
  return failed("capture stopped: " + *description);
}

asio::awaitable<void> pause_unless_cancelled(std::chrono::milliseconds delay,
                                             const CancellationToken& token) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, delay);
  auto registration = token.on_cancel(executor, [&timer] { timer.cancel(); });
  // as_tuple hands the wait's error back as a value, so a timer cancelled through the token ends
  // the pause without throwing out of the coroutine.
  auto [waited] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
  (void)waited;
}

}  // namespace

// Each alternative is wrapped by event_message. The names "intrim", "final", "error" and "unMatch"
// are the exact strings the page receives.
Json to_json(const TranscriptionEvent& event) {
  return std::visit(Overloaded{
                        [](const IntrimEvent& e) {
                          Json data = Json::object();
                          data["uuid"] = e.uuid;
                          data["text"] = e.text;
                          return event_message("intrim", std::move(data));
                        },
                        [](const FinalEvent& e) {
                          Json data = Json::object();
                          data["timestamp"] = e.timestamp;
                          data["uuid"] = e.uuid;
                          data["text"] = e.text;
                          return event_message("final", std::move(data));
                        },
                        [](const ErrorEvent& e) {
                          Json data = Json::object();
                          data["message"] = e.message;
                          return event_message("error", std::move(data));
                        },
                        [](const UnMatchEvent& e) {
                          Json data = Json::object();
                          data["reason"] = e.reason;
                          return event_message("unMatch", std::move(data));
                        },
                    },
                    event);
}

std::int64_t unix_millis_now() {
  // floor differs from a plain duration_cast only for times before the epoch, which it rounds down
  // instead of toward zero.
  return std::chrono::floor<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

asio::awaitable<TurnOutcome> transcribe(const CancellationToken& token,
                                        platform::EventChannel& channel,
                                        const TranscriptionSetup& setup) {
  auto settings = speech::read_speech_settings(setup.environment);
  // A settings error fails the turn before any connection is tried, and the task loop then ends
  // the transcription.
  if (!settings) co_return failed("to connect to azure: " + settings.error());

  // The connection stops with the transcription, and also when the capture dies.
  // Awaited on its own line: GCC 12 miscompiles a co_await among a call's arguments.
  auto executor = co_await asio::this_coro::executor;
  // turn is separate from the caller's token so that a capture fault can stop the connection
  // without cancelling the caller; follow forwards the caller's cancellation into turn.
  CancellationToken turn;
  auto follow = token.on_cancel(executor, [turn] { turn.cancel(); });

  auto connected =
      co_await speech::SpeechConnection::connect(std::move(settings).value(), turn, setup.connection);
  // Cancellation is checked before the connect result, so a connect cut short by a stop reports
  // Cancelled instead of a failure.
  if (token.is_cancelled()) co_return cancelled();
  if (!connected) co_return failed("to connect to azure: " + connected.error());
  std::shared_ptr<speech::SpeechConnection> connection = std::move(connected).value();

  auto opened = setup.open_capture();
  if (!opened) {
    if (opened.error_code() == ErrorCode::DeviceNameUnreadable)
      co_return failed("failed to listen to system audio instead of microphone: " + opened.error());
    co_return failed(opened.error());
  }
  AudioCapture capture = std::move(opened).value();
  // A capture that comes without a fault object gets one, so the fault checks below can always
  // dereference it.
  if (!capture.fault) capture.fault = std::make_shared<CaptureFault>();
  const std::shared_ptr<CaptureFault> fault = capture.fault;
  fault->on_report([turn] { turn.cancel(); });

  auto played = capture.stream->play();
  if (!played) co_return failed("play failed: " + played.error());

  auto recognizing = co_await connection->recognize(std::move(capture.receiver));
  // Caller cancellation is checked first, then a capture fault, and only then the recognize error,
  // so a recognize call broken by either of the first two reports that cause.
  if (token.is_cancelled()) co_return cancelled();
  if (auto stopped = capture_stopped(*fault)) co_return std::move(*stopped);
  if (!recognizing) co_return failed("to recognize: " + recognizing.error());

  setup.console->out("... Starting to listen to system audio ...");

  TurnOutcome outcome;
  for (;;) {
    // When next_event yields nothing the stream has ended, and outcome stays at its default
    // StreamEnded.
    auto event = co_await connection->next_event();
    // An event that arrives together with the cancellation is not handled.
    if (!event || token.is_cancelled() || fault->description()) break;
    if (auto push_failure = handle_event(*event, *setup.console, channel)) {
      outcome = {TurnOutcome::Kind::Failed, false, std::move(*push_failure), false};
      break;
    }
  }
  // Recorded for every outcome that reaches the caller; the task loop uses it to decide whether
  // the backoff resets.
  outcome.heard_from_service = connection->heard_from_service();
  if (token.is_cancelled()) co_return cancelled();
  if (auto stopped = capture_stopped(*fault)) co_return std::move(*stopped);

  // The capture goes first so that no more samples are queued, then the connection.
  capture.stream.reset();
  co_await connection->close();
  co_return outcome;
}

asio::awaitable<void> transcription_task_loop(CancellationToken token,
                                              std::shared_ptr<platform::EventChannel> channel,
                                              std::shared_ptr<const TranscriptionSetup> setup) {
  // One backoff lives across all turns, so the delays build up over consecutive turns that never
  // reach the service.
  ReconnectBackoff backoff(setup->backoff);
  while (!token.is_cancelled()) {
    const TurnOutcome outcome = co_await transcribe(token, *channel, *setup);
    // The token is checked as well, because a turn can end as StreamEnded just as the caller
    // cancels.
    if (outcome.kind == TurnOutcome::Kind::Cancelled || token.is_cancelled()) break;

    // Any failure ends the whole transcription; there is no retry.
    if (outcome.kind == TurnOutcome::Kind::Failed) {
      setup->console->err(outcome.failure);
      // Tell the page why nothing will arrive; it may already be gone.
      if (outcome.tell_page) (void)channel->send(to_json(ErrorEvent{outcome.failure}));
      co_return;
    }

    // A turn that reached the service resets the delay. A turn that never did waits
    // backoff.next_delay() before the next one, and cancellation cuts that wait short.
    if (outcome.heard_from_service) {
      backoff.reset();
    } else {
      co_await pause_unless_cancelled(backoff.next_delay(), token);
    }
  }
  // Printed only when the loop ends through cancellation; a failed turn returns above without this
  // line.
  setup->console->out("Transcription task cancelled");
}

void run_transcription_thread(CancellationToken token,
                              std::shared_ptr<platform::EventChannel> channel,
                              TranscriptionSetup setup) {
  // Defaulted before the setup is moved, so the error handler below and every turn share the same
  // console.
  if (!setup.console) setup.console = std::make_shared<StandardConsole>();
  auto console = setup.console;
  auto shared_setup = std::make_shared<const TranscriptionSetup>(std::move(setup));

  std::unique_ptr<asio::io_context> loop;
  try {
    // A concurrency hint of 1 matches the single thread that calls run below. A failure to build
    // the loop is only reported, and no transcription runs.
    loop = std::make_unique<asio::io_context>(1);
  } catch (const std::exception& error) {
    console->err(std::string("failed to build local runtime: ") + error.what());
    return;
  }

  // The completion handler only reports an exception that escaped the task loop; a normal end
  // prints nothing here.
  asio::co_spawn(*loop, transcription_task_loop(std::move(token), std::move(channel), shared_setup),
                 [console](std::exception_ptr failure) {
                   if (!failure) return;
                   try {
                     std::rethrow_exception(failure);
                   } catch (const std::exception& error) {
                     console->err(std::string("Runtime error: ") + error.what());
                   } catch (...) {
                     console->err("Runtime error: unknown failure");
                   }
                 });
  // Blocks the calling thread until the loop has no work left, which follows the end of the task
  // loop.
  loop->run();
}

}  // namespace tavik::audio
