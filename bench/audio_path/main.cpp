// Prints what the audio path costs per second of 48 kHz stereo float audio (system sound
// through the capture callback, the channel and the speech client to a loopback service)
// and how many frames it loses: once with a reader that keeps up, once with a reader
// whose run loop is stalled by a page channel that does not return. A third line is the
// floor under both on this machine: the same wake-ups of one thread by another and the
// same writes to a loopback TCP socket, with nothing else.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "audio/capture.h"
#include "audio/stt.h"
#include "fake_speech_server.h"
#include "platform/audio.h"

namespace {

using namespace std::chrono_literals;
using tavik::Result;
namespace platform = tavik::platform;
namespace audio = tavik::audio;
namespace testing = tavik::testing;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint16_t kChannels = 2;
constexpr std::size_t kFramesPerBuffer = 480;  // 10 ms, as a sound server delivers
// 480 frames at 48,000 frames a second gives 480 × 1,000,000 / 48,000 = 10,000 µs; the integer
// division is exact only while kFramesPerBuffer × 1,000,000 is a multiple of kRate.
constexpr std::chrono::microseconds kBufferPeriod{kFramesPerBuffer * 1'000'000 / kRate};
// Two channels of 4-byte floats make 8 bytes a frame, so one buffer is 480 × 8 = 3,840 bytes.
constexpr std::size_t kBytesPerFrame = kChannels * sizeof(float);

// Given a clock from pthread_getcpuclockid, this reads the CPU time that one thread has used so
// far, not wall time; for example 2 s and 500,000 ns become 2000.5 ms.
double thread_cpu_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A stream that delivers a 440 Hz tone at the real pace for a fixed number of frames.
class ToneStream final : public platform::InputStream {
 public:
  // The two atomics are the caller's and are held by reference, so they must outlive the stream
  // and its feeding thread.
  ToneStream(platform::StreamDataCallback on_data, std::size_t total_frames,
             std::atomic<double>& callback_cpu_ms, std::atomic<std::size_t>& frames_delivered)
      : on_data_(std::move(on_data)),
        total_frames_(total_frames),
        callback_cpu_ms_(callback_cpu_ms),
        frames_delivered_(frames_delivered) {
    // The tone is computed once into one 3,840-byte buffer, with the same sample on both channels,
    // and that same buffer is handed to the callback every period.
    buffer_.resize(kFramesPerBuffer * kBytesPerFrame);
    auto* samples = reinterpret_cast<float*>(buffer_.data());
    for (std::size_t frame = 0; frame < kFramesPerBuffer; ++frame)
      for (std::size_t channel = 0; channel < kChannels; ++channel)
        samples[frame * kChannels + channel] =
            0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(frame) / kRate));
  }
  // Setting stop_ before the join ends feed() after its current buffer, so destroying a stream
  // mid-run does not wait for every remaining frame.
  ~ToneStream() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  Result<void> play() override {
    thread_ = std::thread([this] { feed(); });
    return {};
  }

 private:
  void feed() {
    clockid_t clock;
    pthread_getcpuclockid(pthread_self(), &clock);
    double spent = 0;
    auto next = std::chrono::steady_clock::now();
    // sent grows in whole buffers, so a total that is not a multiple of 480 is rounded up; 5 s
    // gives 240,000 frames, exactly 500 buffers.
    for (std::size_t sent = 0; sent < total_frames_ && !stop_; sent += kFramesPerBuffer) {
      // Only the callback itself is timed on this thread's CPU clock; the sleep between buffers is
      // not counted.
      const double before = thread_cpu_ms(clock);
      on_data_(buffer_);
      spent += thread_cpu_ms(clock) - before;
      frames_delivered_ += kFramesPerBuffer;
      // Sleeping until an absolute deadline keeps the pace from drifting: a slow callback shortens
      // the next sleep instead of pushing every later buffer back, and a late deadline returns at
      // once.
      next += kBufferPeriod;
      std::this_thread::sleep_until(next);
    }
    // This is written once, at the end, and run() treats its leaving the starting value of -1 as
    // the sign that feeding has finished.
    callback_cpu_ms_ = spent;
  }

  platform::StreamDataCallback on_data_;
  std::size_t total_frames_;
  std::atomic<double>& callback_cpu_ms_;
  std::atomic<std::size_t>& frames_delivered_;
  std::vector<std::uint8_t> buffer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ToneDevice final : public platform::AudioDevice {
 public:
  ToneDevice(std::size_t total_frames, std::atomic<double>& cpu, std::atomic<std::size_t>& frames)
      : total_frames_(total_frames), cpu_(cpu), frames_(frames) {}
  Result<std::string> name() const override { return std::string("Bench Speakers"); }
  platform::DeviceDirection direction() const override { return platform::DeviceDirection::Output; }
  Result<platform::DeviceConfig> default_config() const override {
    return platform::DeviceConfig{kChannels, kRate, std::nullopt, platform::SampleFormat::F32};
  }
  Result<std::unique_ptr<platform::InputStream>> build_input_stream(
      const platform::StreamConfig&, platform::SampleFormat, platform::StreamDataCallback on_data,
      platform::StreamErrorCallback) override {
    // Each built stream gets the device's frame total and shares the same two counters.
    return std::unique_ptr<platform::InputStream>(
        std::make_unique<ToneStream>(std::move(on_data), total_frames_, cpu_, frames_));
  }

 private:
  std::size_t total_frames_;
  std::atomic<double>& cpu_;
  std::atomic<std::size_t>& frames_;
};

class ToneHost final : public platform::AudioHost {
 public:
  explicit ToneHost(std::shared_ptr<ToneDevice> device) : device_(std::move(device)) {}
  Result<std::vector<std::shared_ptr<platform::AudioDevice>>> devices() override {
    return std::vector<std::shared_ptr<platform::AudioDevice>>{device_};
  }
  // The tone device is offered as the default output and there is no default input, so whatever is
  // opened through this host can only reach the tone device.
  std::shared_ptr<platform::AudioDevice> default_output_device() override { return device_; }
  std::shared_ptr<platform::AudioDevice> default_input_device() override { return nullptr; }

 private:
  std::shared_ptr<ToneDevice> device_;
};

class QuietConsole final : public audio::Console {
 public:
  void out(std::string_view) override {}
  // Normal output is dropped, but error lines still reach stderr so a failing run shows why.
  void err(std::string_view line) override { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); }
};

// A page channel that, when asked to, holds the sending thread until released.
class PageChannel final : public platform::EventChannel {
 public:
  explicit PageChannel(bool stall) : stall_(stall) {}
  Result<void> send(const tavik::Json&) override {
    std::unique_lock lock(mutex_);
    // Without stall_ every send returns at once; with it, every send waits until release() has
    // been called, and since release_ is never reset, all later sends then pass too.
    released_.wait(lock, [this] { return !stall_ || release_; });
    return {};
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    // Notifying after the lock is released lets the woken sender take the mutex without waiting on
    // this thread.
    released_.notify_all();
  }

 private:
  bool stall_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

// Times are in milliseconds and audio lengths in seconds; the steady fields cover only audio
// captured after the first second, and floor_run fills the same fields so print() can show both.
struct Figures {
  double audio_seconds = 0;
  double callback_cpu_ms = 0;
  double transcription_cpu_ms = 0;
  std::size_t frames_captured = 0;
  std::size_t frames_on_socket = 0;
  double steady_transcription_cpu_ms = 0;
  double steady_seconds = 0;
};

Figures run(bool stalled_reader, double audio_seconds) {
  testing::TestAuthority authority;
  // The process id and the "s" or "n" suffix keep the two runs of one process in different
  // folders.
  const auto directory = std::filesystem::temp_directory_path() /
                         ("tavik-bench-" + std::to_string(::getpid()) + (stalled_reader ? "s" : "n"));
  std::filesystem::create_directories(directory);
  const auto ca_file = authority.write_certificate(directory);

  testing::ConnectionScript script;
  script.reply_after_audio_messages = 3;
  // A partial result whose push never returns stalls the transcription's run loop.
  if (stalled_reader) script.replies = {{"turn.start", "{}"}, testing::hypothesis("stall")};
  testing::FakeSpeechServer server(
      {authority.issue_server({"localhost"}, {"127.0.0.1"}), testing::same_for_every_connection(script), {}});

  // With 5 s this is 240,000 frames, passed to every stream the device builds.
  const auto total_frames = static_cast<std::size_t>(audio_seconds * kRate);
  // The value -1 means the feeding thread has not finished; it is replaced by the callback's total
  // CPU time at the end.
  std::atomic<double> callback_cpu{-1};
  std::atomic<std::size_t> frames_captured{0};
  auto device = std::make_shared<ToneDevice>(total_frames, callback_cpu, frames_captured);
  // The opener holds the device by shared pointer so it stays alive for as long as the
  // transcription keeps the opener; whatever capture_system_audio writes to its stream is
  // discarded.
  audio::CaptureOpener opener = [device]() {
    ToneHost host(device);
    std::ostringstream ignored;
    return audio::capture_system_audio(host, ignored);
  };

  const std::map<std::string, std::string> env = {
      {"SPEECH_ENDPOINT", server.endpoint()},
      {"SPEECH_KEY", std::string(testing::kTestSubscriptionKey)},
      {"SPEECH_CA_FILE", ca_file.string()}};
  audio::TranscriptionSetup setup{
      opener, std::make_shared<QuietConsole>(),
      [env](std::string_view name) -> std::optional<std::string> {
        auto found = env.find(std::string(name));
        if (found == env.end()) return std::nullopt;
        return found->second;
      },
      {}, {}};
  auto page = std::make_shared<PageChannel>(stalled_reader);
  audio::CancellationToken token;
  // The thread captures these locals by reference; all of them outlive it, because it is joined
  // before run() returns.
  std::thread transcription([&] { audio::run_transcription_thread(token, page, setup); });
  clockid_t transcription_clock;
  // The thread's CPU clock can be read from this thread, so the transcription's CPU time is
  // sampled without touching it.
  pthread_getcpuclockid(transcription.native_handle(), &transcription_clock);

  // The steady cost leaves out the turn's one-time set-up (TLS, trust store, handshake):
  // it is counted from the first second of captured audio on.
  while (frames_captured.load() < kRate && callback_cpu.load() < 0) std::this_thread::sleep_for(1ms);
  // Taken once the first second (48,000 frames) has been captured, or at once if feeding already
  // ended before that.
  const double steady_from_cpu = thread_cpu_ms(transcription_clock);
  const std::size_t steady_from_frames = frames_captured.load();
  while (callback_cpu.load() < 0) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(300ms);  // let the last batches reach the service
  Figures figures;
  figures.audio_seconds = audio_seconds;
  figures.callback_cpu_ms = callback_cpu.load();
  figures.transcription_cpu_ms = thread_cpu_ms(transcription_clock);
  figures.steady_transcription_cpu_ms = figures.transcription_cpu_ms - steady_from_cpu;
  // For a 5 s run that took its steady mark at about 48,000 frames, this is about (240,000 −
  // 48,000) / 48,000 = 4 s.
  figures.steady_seconds = static_cast<double>(frames_captured.load() - steady_from_frames) / kRate;
  figures.frames_captured = frames_captured.load();
  const auto seen = server.connections();
  // Only the first connection the service saw is counted, converted from bytes to frames at 8
  // bytes a frame.
  if (!seen.empty()) figures.frames_on_socket = seen.front().audio_bytes / kBytesPerFrame;

  // Cancel comes before the release; in the stalled run the thread sits blocked in send(), and
  // without release() the join below would never return.
  token.cancel();
  page->release();
  transcription.join();
  // The folder is removed only after the thread that used it has been joined.
  std::filesystem::remove_all(directory);
  return figures;
}

void print(const char* label, const Figures& f) {
  // The min keeps the unsigned subtraction from wrapping when more frames reached the socket than
  // were captured; for example 240,000 captured and 230,400 on the socket give 9,600 dropped,
  // which is 4.0%.
  const double dropped = static_cast<double>(f.frames_captured - std::min(f.frames_captured, f.frames_on_socket));
  const double callback = f.callback_cpu_ms / f.audio_seconds;
  // A run that ended before its steady mark has no steady seconds and shows 0 rather than dividing
  // by zero.
  const double steady = f.steady_seconds > 0 ? f.steady_transcription_cpu_ms / f.steady_seconds : 0;
  std::printf("%-16s audio %.1f s | ms CPU per s of audio: capture callback %.3f, transcription thread %.3f "
              "(%.3f with its set-up), in all %.3f | frames captured %zu, on the socket %zu, dropped %.0f "
              "(%.1f%%)\n",
              label, f.audio_seconds, callback, steady, f.transcription_cpu_ms / f.audio_seconds, callback + steady,
              f.frames_captured, f.frames_on_socket, dropped,
              100.0 * dropped / static_cast<double>(std::max<std::size_t>(f.frames_captured, 1)));
}

// A loopback TCP connection: a writer's end and a reader's end.
struct LoopbackPair {
  int writer = -1;
  int reader = -1;
  LoopbackPair() {
    // Binding to port 0 of the loopback address lets the kernel pick a free port, which
    // getsockname then reads back for the connect.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // On loopback the connect completes against the listen backlog of 1 before accept is called,
    // so both ends come from this one thread.
    writer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(writer, reinterpret_cast<sockaddr*>(&address), length);
    reader = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    // TCP_NODELAY on the writer sends each small write at once instead of letting it wait to be
    // combined with the next.
    const int on = 1;
    ::setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~LoopbackPair() {
    ::close(writer);
    ::close(reader);
  }
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;
};

// The capture thread's pace (a buffer every kBufferPeriod, a wake-up every `buffers_per_batch`)
// and the reader's least work per batch (wake, clear the signal, one loopback write).
Figures floor_run(double audio_seconds, std::size_t buffers_per_batch, std::size_t batch_bytes) {
  // The eventfd plays the part of the capture thread's wake-up; it is non-blocking, so a read on
  // an empty counter fails instead of hanging.
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event watched{};
  watched.events = EPOLLIN;
  ::epoll_ctl(poller, EPOLL_CTL_ADD, wake, &watched);
  LoopbackPair tcp;
  std::atomic<bool> done{false};
  // The sink drains the reader end so the writer's sends never block on a full socket buffer; its
  // loop ends when read returns 0 after the writer shuts down.
  std::thread sink([&] {
    std::vector<char> buffer(1 << 16);
    while (::read(tcp.reader, buffer.data(), buffer.size()) > 0) {
    }
  });
  // 5 s gives 240,000 / 480 = 500 buffers.
  const auto buffers = static_cast<std::size_t>(audio_seconds * kRate) / kFramesPerBuffer;
  std::atomic<double> reader_cpu{0};
  std::thread reader([&] {
    clockid_t clock;
    pthread_getcpuclockid(pthread_self(), &clock);
    const std::vector<std::uint8_t> batch(batch_bytes, 1);
    epoll_event event{};
    while (!done) {
      // The 100 ms timeout lets the loop see done even if no further signal comes.
      if (::epoll_wait(poller, &event, 1, 100) != 1) continue;
      std::uint64_t count = 0;
      // Reading the eventfd returns its count and resets it to zero, so the level-triggered epoll
      // does not fire again; signals that pile up are answered by one read and one send.
      [[maybe_unused]] auto cleared = ::read(wake, &count, sizeof count);
      [[maybe_unused]] auto written = ::send(tcp.writer, batch.data(), batch.size(), MSG_NOSIGNAL);
    }
    reader_cpu = thread_cpu_ms(clock);
  });
  clockid_t clock;
  pthread_getcpuclockid(pthread_self(), &clock);
  double callback = 0;
  auto next = std::chrono::steady_clock::now();
  // Counting from 1 puts the first signal on buffer buffers_per_batch; with 2 buffers a batch, 500
  // buffers give 250 signals.
  for (std::size_t buffer = 1; buffer <= buffers; ++buffer) {
    next += kBufferPeriod;
    std::this_thread::sleep_until(next);
    // Every buffer is measured as the real callback is: the first instructions after a
    // wake-up pay for it on some machines.
    const double before = thread_cpu_ms(clock);
    if (buffer % buffers_per_batch == 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto signalled = ::write(wake, &one, sizeof one);
    }
    callback += thread_cpu_ms(clock) - before;
  }
  // The reader is joined before the shutdown, so its last send has finished before the writer's
  // end is closed for writing.
  done = true;
  reader.join();
  ::shutdown(tcp.writer, SHUT_WR);
  sink.join();
  ::close(poller);
  ::close(wake);
  Figures figures;
  figures.audio_seconds = audio_seconds;
  figures.callback_cpu_ms = callback;
  // This is the reader thread's whole CPU time, read when its loop ends, and it is counted over
  // the full run.
  figures.steady_transcription_cpu_ms = reader_cpu;
  figures.steady_seconds = audio_seconds;
  // The floor sends no audio, so it counts every frame as both captured and sent and shows nothing
  // dropped.
  figures.frames_captured = figures.frames_on_socket = static_cast<std::size_t>(audio_seconds * kRate);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // The one argument is the audio length in seconds, read with atof; without it the runs last 5 s.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::printf("audio path: 48 kHz stereo 32-bit float, %zu-frame buffers, real-time pace\n",
              kFramesPerBuffer);
  print("normal reader", run(false, seconds));
  print("stalled reader", run(true, seconds));
  // 20 ms batches: 7,680 bytes of audio and about 130 of headers and framing.
  print("floor", floor_run(seconds, 20ms / kBufferPeriod, 7811));
  return 0;
}
