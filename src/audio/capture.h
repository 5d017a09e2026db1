#pragma once
// Opening the sound source of a transcription turn: loopback capture of the default
// output device, or the default microphone. Each set-up returns a stream that is built
// but not started, and the receiver of a fresh channel whose first message is the
// streaming WAV header.

#include <iostream>
#include <ostream>
#include <string>

#include "audio/audio_capture.h"
#include "audio/devices.h"
#include "audio/sample_forwarder.h"
#include "platform/audio.h"

namespace tavik::audio {

Result<AudioCapture> capture_system_audio(platform::AudioHost& host, std::ostream& out = std::cout);
Result<AudioCapture> capture_microphone(platform::AudioHost& host, std::ostream& out = std::cout);

// Prints a stream's error; the stream's error callback also reports it as the capture's
// fault, which ends the transcription turn.
void report_stream_error(const std::string& description, std::ostream& err = std::cerr);

// An opener for the transcription: each call makes a fresh host and captures `source`.
CaptureOpener make_capture_opener(CaptureSource source, AudioHostFactory make_host);

}  // namespace tavik::audio
