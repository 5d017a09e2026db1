/*
 * FakeAudioHost owns FakeAudioDevice objects built from FakeDeviceSpec values. It hands them out
 * through devices() and as the defaults the test assigns. Each error set in a spec is returned in
 * place of the value it guards. Building a stream puts the callbacks into a FakeStreamState that
 * only the returned FakeInputStream owns, while the device keeps a weak pointer to it. deliver()
 * and fail_stream() therefore reach the callbacks only while the stream is alive, and return false
 * once it is released.
 */
#pragma once
// An audio host driven by hand: devices with scripted failures, and streams whose
// callbacks the test calls as a capture thread would.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"

namespace tavik::audio::testing {

// Holds what build_input_stream received; playing turns true once play() is called.
struct FakeStreamState {
  platform::StreamDataCallback on_data;
  platform::StreamErrorCallback on_error;
  platform::StreamConfig config;
  platform::SampleFormat format = platform::SampleFormat::F32;
  bool playing = false;
};

class FakeInputStream final : public platform::InputStream {
 public:
  explicit FakeInputStream(std::shared_ptr<FakeStreamState> state) : state_(std::move(state)) {}
  // play() never fails and only records that it was called.
  Result<void> play() override {
    state_->playing = true;
    return {};
  }

 private:
  std::shared_ptr<FakeStreamState> state_;  // the only owner: releasing the stream releases the callbacks
};

struct FakeDeviceSpec {
  std::string name;
  platform::DeviceDirection direction = platform::DeviceDirection::Output;
  // The default config is 2 channels, 48000 Hz, buffer 64 to 4096, f32; make() replaces it only
  // when given a config.
  platform::DeviceConfig config{2, 48000, platform::BufferSizeRange{64, 4096}, platform::SampleFormat::F32};
  // When set, each of these errors replaces the result of name(), default_config() and
  // build_input_stream() respectively.
  std::optional<std::string> name_error;
  std::optional<std::string> config_error;
  std::optional<std::string> build_error;

  static FakeDeviceSpec make(std::string name, platform::DeviceDirection direction,
                             std::optional<platform::DeviceConfig> config = std::nullopt) {
    FakeDeviceSpec spec;
    spec.name = std::move(name);
    spec.direction = direction;
    if (config) spec.config = *config;
    return spec;
  }
};

class FakeAudioDevice final : public platform::AudioDevice {
 public:
  explicit FakeAudioDevice(FakeDeviceSpec spec) : spec_(std::move(spec)) {}

  Result<std::string> name() const override {
    if (spec_.name_error) return make_error(*spec_.name_error);
    return spec_.name;
  }
  platform::DeviceDirection direction() const override { return spec_.direction; }
  Result<platform::DeviceConfig> default_config() const override {
    if (spec_.config_error) return make_error(*spec_.config_error);
    return spec_.config;
  }
  Result<std::unique_ptr<platform::InputStream>> build_input_stream(const platform::StreamConfig& config,
                                                                    platform::SampleFormat format,
                                                                    platform::StreamDataCallback on_data,
                                                                    platform::StreamErrorCallback on_error) override {
    // The counter is bumped before the error check, so failed builds are counted too.
    ++streams_built_;
    if (spec_.build_error) return make_error(*spec_.build_error);
    auto state = std::make_shared<FakeStreamState>(
        FakeStreamState{std::move(on_data), std::move(on_error), config, format, false});
    // A later build replaces the tracked stream, so deliver() and fail_stream() reach only the
    // most recently built stream.
    stream_ = state;
    return std::unique_ptr<platform::InputStream>(std::make_unique<FakeInputStream>(state));
  }

  // Calls the live stream's data callback, as the capture thread does. False when no
  // stream is alive.
  bool deliver(std::span<const std::uint8_t> samples) {
    auto state = stream_.lock();
    if (!state) return false;
    // The callback runs synchronously on the calling thread.
    state->on_data(samples);
    return true;
  }
  bool fail_stream(const std::string& description) {
    auto state = stream_.lock();
    if (!state) return false;
    state->on_error(description);
    return true;
  }
  // Returns null once the stream has been released.
  std::shared_ptr<FakeStreamState> stream() const { return stream_.lock(); }
  int streams_built() const { return streams_built_; }

 private:
  FakeDeviceSpec spec_;
  std::weak_ptr<FakeStreamState> stream_;
  int streams_built_ = 0;
};

class FakeAudioHost final : public platform::AudioHost {
 public:
  // The fields are public so tests can set defaults and errors directly. A default device does not
  // need to be in devices_list.
  std::vector<std::shared_ptr<FakeAudioDevice>> devices_list;
  std::shared_ptr<FakeAudioDevice> default_output;
  std::shared_ptr<FakeAudioDevice> default_input;
  std::optional<std::string> enumerate_error;

  // add() returns the shared device so the test can also make it a default, or keep it to deliver
  // samples.
  std::shared_ptr<FakeAudioDevice> add(FakeDeviceSpec spec) {
    devices_list.push_back(std::make_shared<FakeAudioDevice>(std::move(spec)));
    return devices_list.back();
  }

  Result<std::vector<std::shared_ptr<platform::AudioDevice>>> devices() override {
    // enumerate_error takes precedence over the device list. On success the list is copied into
    // base-class pointers.
    if (enumerate_error) return make_error(*enumerate_error);
    return std::vector<std::shared_ptr<platform::AudioDevice>>(devices_list.begin(), devices_list.end());
  }
  std::shared_ptr<platform::AudioDevice> default_output_device() override { return default_output; }
  std::shared_ptr<platform::AudioDevice> default_input_device() override { return default_input; }
};

}  // namespace tavik::audio::testing
