#pragma once
// Fakes for the transcription tests: a console that records lines, a sound source that
// yields a WAV header and silence, and name lookups that answer as told or never. The
// page channel and temporary directories are the shared ones of support/.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/audio_capture.h"
#include "audio/speech/console.h"
#include "audio/speech/name_lookup.h"
#include "audio/speech/speech_settings.h"
#include "audio/speech/system_name_lookup.h"
#include "platform/shell.h"
#include "support/recorders.h"
#include "support/temp_directory.h"

namespace tavik::testing {

// What the task prints once its first audio has left for the service.
inline constexpr const char* kListening = "... Starting to listen to system audio ...";

class RecordingConsole final : public audio::Console {
 public:
  void out(std::string_view line) override;
  void err(std::string_view line) override;
  std::vector<std::string> out_lines() const;
  std::vector<std::string> err_lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> out_;
  std::vector<std::string> err_;
};

// 44-byte streaming WAV header of 16 kHz mono 16-bit audio.
platform::Bytes mono16k_wav_header();

class FakeAudioSource {
 public:
  // Each opening gives a fresh capture: the header, then `samples_per_drain` 2-byte
  // samples on every drain until the stream is released.
  explicit FakeAudioSource(std::size_t samples_per_drain = 64);
  audio::CaptureOpener opener();

  std::optional<Error> fail_setup;  // set before starting
  std::optional<std::string> fail_play;
  int openings() const { return state_->openings.load(); }
  // Reports a fault on the latest capture, as a stream's error callback does when the
  // sound server goes away. False when no capture is open.
  bool fail_capture(const std::string& description);

 private:
  struct State {
    std::size_t samples_per_drain;
    std::atomic<int> openings{0};
    std::mutex mutex;
    std::weak_ptr<audio::CaptureFault> latest_fault;
  };
  std::shared_ptr<State> state_;
};

// A name lookup that records each lookup started and answers it at once with fixed
// addresses, hands it on to another lookup or, made with neither, never answers, as when
// the DNS server is silent.
class RecordingNameLookup final : public audio::speech::NameLookup {
 public:
  RecordingNameLookup() = default;
  explicit RecordingNameLookup(audio::speech::Addresses addresses) : answer_(std::move(addresses)) {}
  explicit RecordingNameLookup(std::shared_ptr<audio::speech::NameLookup> handed_to)
      : answer_(std::move(handed_to)) {}

  Result<std::shared_ptr<audio::speech::PendingLookup>> start(const std::string& host,
                                                              const std::string& port) override;
  // "host:port" of each lookup started, in order.
  std::vector<std::string> asked() const;
  // The lookups it gave, in order.
  std::vector<std::shared_ptr<audio::speech::PendingLookup>> given() const;

 private:
  std::variant<std::monostate, audio::speech::Addresses, std::shared_ptr<audio::speech::NameLookup>>
      answer_;
  mutable std::mutex mutex_;
  std::vector<std::string> asked_;
  std::vector<std::shared_ptr<audio::speech::PendingLookup>> given_;
};

// A blocking resolve for SystemNameLookup that holds each call until released, as a
// resolver that does not answer. Its calls hold only shared state, so they may end after
// it is gone; destroying it lets any held call go with an error.
class HeldResolve {
 public:
  HeldResolve();
  ~HeldResolve();
  HeldResolve(const HeldResolve&) = delete;
  HeldResolve& operator=(const HeldResolve&) = delete;

  audio::speech::SystemNameLookup::BlockingResolve function() const;
  int calls() const;
  // Every call held, and every later one, returns `answer`.
  void release(Result<audio::speech::Addresses> answer);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable released;
    int calls = 0;
    std::optional<Result<audio::speech::Addresses>> answer;
  };
  std::shared_ptr<State> state_;
};

// The environment a transcription sees, as a fixed map.
audio::speech::EnvLookup fixed_environment(std::map<std::string, std::string> values);

// The hyphenated form of a 32-digit request id.
std::string hyphenated(const std::string& compact);

}  // namespace tavik::testing
