#pragma once
// The PulseAudio audio host: sinks are output devices, sources that are not monitors are
// input devices, and capture from a sink records its monitor source (loopback).

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"

namespace tavik::platform::pulse {

struct PulseHostOptions {
  // The server address; the session's own server when empty.
  std::optional<std::string> server;
  // How long any one exchange with the server may take before it counts as failed.
  std::chrono::milliseconds deadline{3000};
  std::string client_name = "Tavik";
};

std::unique_ptr<AudioHost> make_pulse_audio_host(PulseHostOptions options = {});

}  // namespace tavik::platform::pulse
