#pragma once
// Sample formats between the sound server and the host interface.

#include <pulse/sample.h>

#include <optional>

#include "platform/audio.h"

namespace tavik::platform::pulse {

// The format a device reports, as the host interface names it. Byte order is the
// server's business (it converts for the stream), and A-law and mu-law reach us decoded
// to 16-bit.
std::optional<SampleFormat> library_format(pa_sample_format_t format);

// The format a device is recorded in. A sink's monitor is recorded as 32-bit float, the
// shared mix format of desktop sound, whatever the sink's own format; a source keeps a
// format capture takes (16-bit or 32-bit float) and is otherwise recorded as 32-bit float.
// The server converts either way, so a 24- or 32-bit sound card still gives a stream.
SampleFormat capture_format(DeviceDirection direction, SampleFormat device_format);

// The server format a stream asks for, or nothing when the server has none for it.
std::optional<pa_sample_format_t> stream_format(SampleFormat format);

}  // namespace tavik::platform::pulse
