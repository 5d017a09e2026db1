/*
 * Implements the test doubles: a console that stores lines under a mutex, an audio source whose
 * captures yield a WAV header and then silence, and name lookups that answer as configured or hold
 * until released. It also supplies a fixed environment and an id hyphenator. The stream and
 * receiver of one capture share a Feed, so destroying the stream makes the receiver's later drains
 * report the end. HeldResolve keeps its state behind a shared_ptr, so resolver calls it holds can
 * finish after it is destroyed.
 */
#include "test_doubles.h"

#include <deque>

namespace tavik::testing {

void RecordingConsole::out(std::string_view line) {
  std::lock_guard lock(mutex_);
  out_.emplace_back(line);
}

void RecordingConsole::err(std::string_view line) {
  std::lock_guard lock(mutex_);
  err_.emplace_back(line);
}

// Returns a copy taken under the lock, so callers can read while other threads keep writing.
std::vector<std::string> RecordingConsole::out_lines() const {
  std::lock_guard lock(mutex_);
  return out_;
}

std::vector<std::string> RecordingConsole::err_lines() const {
  std::lock_guard lock(mutex_);
  return err_;
}

// Builds the 44-byte RIFF header in little-endian order: PCM format 1, one channel, 16000 samples
// per second, and 32000 bytes per second (16000 × 2). It also sets block align 2 and 16 bits per
// sample. Both size fields hold 0xFFFFFFFF, the largest value, as for a stream whose length is not
// known.
platform::Bytes mono16k_wav_header() {
  platform::Bytes header;
  auto text = [&](const char* four) { header.insert(header.end(), four, four + 4); };
  auto u16 = [&](unsigned value) {
    header.push_back(static_cast<std::uint8_t>(value & 0xFF));
    header.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  auto u32 = [&](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      header.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  };
  text("RIFF");
  u32(0xFFFFFFFF);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(16000);
  u32(32000);
  u16(2);
  u16(16);
  text("data");
  u32(0xFFFFFFFF);
  return header;
}

namespace {

// Shared by one capture's stream and receiver: the stream's destructor sets sender_gone, and the
// receiver sets header_sent on its first drain.
struct Feed {
  std::mutex mutex;
  bool sender_gone = false;
  bool header_sent = false;
};

class FakeReceiver final : public audio::SampleReceiver {
 public:
  FakeReceiver(std::shared_ptr<Feed> feed, std::size_t samples_per_drain)
      : feed_(std::move(feed)), samples_per_drain_(samples_per_drain) {}

  // The header goes out on the first drain even if the stream is already gone. After that, a gone
  // stream makes drain return false with nothing added; otherwise each drain appends
  // samples_per_drain two-byte zero samples, that is, 16-bit silence.
  bool drain(std::vector<platform::Bytes>& out) override {
    std::lock_guard lock(feed_->mutex);
    if (!feed_->header_sent) {
      feed_->header_sent = true;
      out.push_back(mono16k_wav_header());
    }
    if (feed_->sender_gone) return false;
    for (std::size_t i = 0; i < samples_per_drain_; ++i) out.push_back(platform::Bytes{0, 0});
    return true;
  }

 private:
  std::shared_ptr<Feed> feed_;
  std::size_t samples_per_drain_;
};

class FakeStream final : public audio::CaptureStream {
 public:
  FakeStream(std::shared_ptr<Feed> feed, std::optional<std::string> play_failure)
      : feed_(std::move(feed)), play_failure_(std::move(play_failure)) {}
  ~FakeStream() override {
    // Taking the Feed's lock means a drain under way finishes before the end is marked.
    std::lock_guard lock(feed_->mutex);
    feed_->sender_gone = true;
  }
  Result<void> play() override {
    // Fails with the configured text if one is set; otherwise playing succeeds without doing
    // anything.
    if (play_failure_) return make_error(*play_failure_);
    return {};
  }

 private:
  std::shared_ptr<Feed> feed_;
  std::optional<std::string> play_failure_;
};

}  // namespace

FakeAudioSource::FakeAudioSource(std::size_t samples_per_drain)
    : state_(std::make_shared<State>()) {
  state_->samples_per_drain = samples_per_drain;
}

audio::CaptureOpener FakeAudioSource::opener() {
  // The lambda reads fail_setup and fail_play through this, so the source must outlive every call.
  // openings is incremented first, so failed setups are counted too. Each opening gets its own
  // Feed, so one capture's end does not touch another.
  return [this, state = state_]() -> Result<audio::AudioCapture> {
    ++state->openings;
    if (fail_setup) return *fail_setup;
    auto feed = std::make_shared<Feed>();
    audio::AudioCapture capture;
    capture.stream = std::make_unique<FakeStream>(feed, fail_play);
    capture.receiver = std::make_unique<FakeReceiver>(feed, state->samples_per_drain);
    std::lock_guard lock(state->mutex);
    // Only a weak reference is kept, so fail_capture finds nothing once the capture owning the
    // fault is destroyed.
    state->latest_fault = capture.fault;
    return capture;
  };
}

// Copies the fault out under the lock and reports outside it, so the report never runs while
// state_->mutex is held.
bool FakeAudioSource::fail_capture(const std::string& description) {
  std::shared_ptr<audio::CaptureFault> fault;
  {
    std::lock_guard lock(state_->mutex);
    fault = state_->latest_fault.lock();
  }
  if (!fault) return false;
  fault->report(description);
  return true;
}

Result<std::shared_ptr<audio::speech::PendingLookup>> RecordingNameLookup::start(
    const std::string& host, const std::string& port) {
  // The pending lookup is made before mutex_ is taken, so a forwarded start never runs under this
  // lock. Without fixed addresses, make() gives a lookup that is never finished here.
  auto pending = [&]() -> Result<std::shared_ptr<audio::speech::PendingLookup>> {
    if (const auto* handed_to = std::get_if<std::shared_ptr<audio::speech::NameLookup>>(&answer_))
      return (*handed_to)->start(host, port);
    auto made = audio::speech::PendingLookup::make();
    if (const auto* addresses = std::get_if<audio::speech::Addresses>(&answer_); made && addresses)
      made.value()->finish(*addresses);
    return made;
  }();
  // Every start is recorded in asked_, but only successful ones reach given_.
  std::lock_guard lock(mutex_);
  asked_.push_back(host + ":" + port);
  if (pending) given_.push_back(pending.value());
  return pending;
}

std::vector<std::string> RecordingNameLookup::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

std::vector<std::shared_ptr<audio::speech::PendingLookup>> RecordingNameLookup::given() const {
  std::lock_guard lock(mutex_);
  return given_;
}

HeldResolve::HeldResolve() : state_(std::make_shared<State>()) {}

// Releasing with an error frees any resolver call still waiting, so threads held by this object
// end instead of blocking forever.
HeldResolve::~HeldResolve() { release(make_error("IO error: the test ended")); }

audio::speech::SystemNameLookup::BlockingResolve HeldResolve::function() const {
  // Captures the shared state, not this, so the function stays valid after the HeldResolve is
  // destroyed. calls is counted before waiting, so tests can see a call has arrived while it is
  // still held.
  return [state = state_](const std::string&, const std::string&) {
    std::unique_lock lock(state->mutex);
    ++state->calls;
    state->released.wait(lock, [&] { return state->answer.has_value(); });
    return *state->answer;
  };
}

int HeldResolve::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

void HeldResolve::release(Result<audio::speech::Addresses> answer) {
  {
    std::lock_guard lock(state_->mutex);
    // The first answer wins: later releases, the destructor's included, leave it unchanged.
    // Notifying after unlocking wakes every held call, and calls made afterwards return at once.
    if (!state_->answer) state_->answer.emplace(std::move(answer));
  }
  state_->released.notify_all();
}

audio::speech::EnvLookup fixed_environment(std::map<std::string, std::string> values) {
  // A name absent from the map gives nullopt, while one mapped to an empty string returns that
  // empty string; read_speech_settings treats both as unset.
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

std::string hyphenated(const std::string& compact) {
  // Splits 32 digits 8-4-4-4-12; any other length is returned unchanged, so a 31-digit string
  // comes back as given.
  if (compact.size() != 32) return compact;
  return compact.substr(0, 8) + '-' + compact.substr(8, 4) + '-' + compact.substr(12, 4) + '-' +
         compact.substr(16, 4) + '-' + compact.substr(20);
}

}  // namespace tavik::testing
