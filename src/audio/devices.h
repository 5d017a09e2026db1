#pragma once
// The sound devices of the host as the page lists them: output devices (that play
// sound) and input devices (that record it), each printed as a block, and the default
// ones by name.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "util/result.h"

namespace tavik::audio {

// Makes the host a command or a capture set-up works with (the platform's default host
// in the program, a fake in tests).
using AudioHostFactory = std::function<std::unique_ptr<platform::AudioHost>()>;

std::string_view sample_format_name(platform::SampleFormat format);
// A one-line rendering of a configuration for the logs.
std::string describe_config(const platform::DeviceConfig& config);

// Prints a header line and one block per device to `out`; fails at the first device
// whose name or default configuration cannot be read, keeping what was printed.
Result<std::vector<std::string>> list_output_devices(platform::AudioHost& host, std::ostream& out);
Result<std::vector<std::string>> list_input_devices(platform::AudioHost& host, std::ostream& out);

std::optional<std::string> default_output_device_name(platform::AudioHost& host);
std::optional<std::string> default_input_device_name(platform::AudioHost& host);

}  // namespace tavik::audio
