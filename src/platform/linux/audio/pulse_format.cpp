/*
 * Converts sample formats between the server's enum and the host interface's SampleFormat in both
 * directions, and picks the format capture uses. In the host, default_config passes a device's
 * reported format through library_format and then capture_format; a stream's requested format goes
 * through stream_format when it opens.
 */
#include "platform/linux/audio/pulse_format.h"

namespace tavik::platform::pulse {

std::optional<SampleFormat> library_format(pa_sample_format_t format) {
  switch (format) {
    case PA_SAMPLE_U8:
      return SampleFormat::U8;
    case PA_SAMPLE_ALAW:
    case PA_SAMPLE_ULAW:
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
      return SampleFormat::I16;
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
      return SampleFormat::F32;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
      return SampleFormat::I32;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
      return SampleFormat::I24;
    default:
      return std::nullopt;
  }
}

// Worked cases: any sink gives F32; a source reporting I16 keeps I16; a source reporting I24 gives
// F32.
SampleFormat capture_format(DeviceDirection direction, SampleFormat device_format) {
  if (direction == DeviceDirection::Output) return SampleFormat::F32;
  switch (device_format) {
    case SampleFormat::I16:
    case SampleFormat::F32:
      return device_format;
    default:
      return SampleFormat::F32;
  }
}

std::optional<pa_sample_format_t> stream_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return PA_SAMPLE_U8;
    case SampleFormat::I16:
      return PA_SAMPLE_S16LE;
    case SampleFormat::I24:
      // I24 is requested as 24 bits inside a 32-bit container, so each sample takes four bytes.
      return PA_SAMPLE_S24_32LE;
    case SampleFormat::I32:
      return PA_SAMPLE_S32LE;
    case SampleFormat::F32:
      return PA_SAMPLE_FLOAT32LE;
    default:
      return std::nullopt;
  }
}

}  // namespace tavik::platform::pulse
