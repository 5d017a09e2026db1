/*
 * Lists the host's devices of one direction, printing a framed block per device and collecting
 * their names. It also renders configurations and sample formats as text for those blocks and for
 * the logs. Both listings share one routine that differs only in direction and labels. The
 * default-device lookups reduce a null device and an unreadable name alike to no name.
 */
#include "audio/devices.h"

#include <memory>
#include <sstream>

namespace tavik::audio {
namespace {

using platform::AudioDevice;
using platform::DeviceDirection;

constexpr std::string_view RULE = "############################";  // 28

struct Listing {
  DeviceDirection direction;
  std::string_view header;
  std::string_view support_label;
};

Result<std::vector<std::string>> list_devices(platform::AudioHost& host, const Listing& listing,
                                              std::ostream& out) {
  out << listing.header << '\n';
  auto devices = host.devices();
  // When enumeration fails, only the header has been printed.
  if (!devices) {
    out.flush();
    return make_error("cannot enumerate devices: " + devices.error());
  }
  std::vector<std::string> names;
  Result<void> outcome;
  for (const std::shared_ptr<AudioDevice>& device : *devices) {
    if (device->direction() != listing.direction) continue;
    auto name = device->name();
    // A failure stops the loop but still reaches the flush below, so the blocks printed so far
    // stay in the output; the names gathered so far are dropped.
    if (!name) {
      outcome = make_error("cannot read a device's name: " + name.error());
      break;
    }
    out << RULE << '\n';
    out << "# Name " << *name << '\n';
    // Always true: devices of the other direction were skipped above.
    out << listing.support_label << "true\n";
    auto config = device->default_config();
    if (!config) {
      outcome = make_error("cannot read the default configuration of " + *name + ": " + config.error());
      break;
    }
    out << "# Config " << describe_config(*config) << '\n';
    out << RULE << '\n';
    // A device whose configuration cannot be read is left half printed (no closing rule) and is
    // never named.
    names.push_back(std::move(*name));
  }
  out.flush();
  if (!outcome) return make_error(outcome.error());
  return names;
}

std::optional<std::string> name_of(const std::shared_ptr<AudioDevice>& device) {
  if (!device) return std::nullopt;
  auto name = device->name();
  if (!name) return std::nullopt;
  return std::move(*name);
}

}  // namespace

std::string_view sample_format_name(platform::SampleFormat format) {
  using platform::SampleFormat;
  switch (format) {
    case SampleFormat::I8: return "i8";
    case SampleFormat::I16: return "i16";
    case SampleFormat::I24: return "i24";
    case SampleFormat::I32: return "i32";
    case SampleFormat::I64: return "i64";
    case SampleFormat::U8: return "u8";
    case SampleFormat::U16: return "u16";
    case SampleFormat::U32: return "u32";
    case SampleFormat::U64: return "u64";
    case SampleFormat::F32: return "f32";
    case SampleFormat::F64: return "f64";
  }
  // Reached only by a value outside the listed enumerators.
  return "unknown";
}

std::string describe_config(const platform::DeviceConfig& config) {
  std::ostringstream text;
  text << "DeviceConfig { channels: " << config.channels << ", sample_rate: " << config.sample_rate
       << ", buffer_size: ";
  // For example, 2 channels at 48000 Hz with no buffer range and f32 samples render as
  // DeviceConfig { channels: 2, sample_rate: 48000, buffer_size: Unknown, sample_format: f32 }.
  if (config.buffer_size) {
    text << "Range { min: " << config.buffer_size->min << ", max: " << config.buffer_size->max << " }";
  } else {
    text << "Unknown";
  }
  text << ", sample_format: " << sample_format_name(config.sample_format) << " }";
  return text.str();
}

Result<std::vector<std::string>> list_output_devices(platform::AudioHost& host, std::ostream& out) {
  return list_devices(host, {DeviceDirection::Output, "Available output devices:", "# Support output "}, out);
}

Result<std::vector<std::string>> list_input_devices(platform::AudioHost& host, std::ostream& out) {
  return list_devices(host, {DeviceDirection::Input, "Available input devices:", "# Support input "}, out);
}

std::optional<std::string> default_output_device_name(platform::AudioHost& host) {
  return name_of(host.default_output_device());
}

std::optional<std::string> default_input_device_name(platform::AudioHost& host) {
  return name_of(host.default_input_device());
}

}  // namespace tavik::audio
