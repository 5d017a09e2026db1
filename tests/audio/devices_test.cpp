/*
 * Tests the device commands against FakeAudioHost. A table of cases arranges devices and scripted
 * failures, then compares the answers of list_audios, list_mics, default_audio and default_mic;
 * answer() folds each error into its text. Separate tests check the exact blocks printed by
 * list_output_devices and list_input_devices, check that a failure keeps the lines already
 * printed, and check that installed handlers call their host factory once per command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "audio/device_commands.h"
#include "audio/devices.h"
#include "fake_audio_host.h"

namespace tavik::audio {
namespace {

using platform::DeviceDirection;
using platform::SampleFormat;
using testing::FakeAudioHost;
using testing::FakeDeviceSpec;

// Outputs keep FakeDeviceSpec's default config: 2 channels, 48000 Hz, buffer 64 to 4096, f32,
// which the printed block expects. Inputs get 1 channel, 16000 Hz, no buffer range and i16; the
// missing buffer range prints as "buffer_size: Unknown".
FakeDeviceSpec output(std::string name) { return FakeDeviceSpec::make(std::move(name), DeviceDirection::Output); }
FakeDeviceSpec input(std::string name) {
  return FakeDeviceSpec::make(std::move(name), DeviceDirection::Input,
                              platform::DeviceConfig{1, 16000, std::nullopt, SampleFormat::I16});
}

// answer() turns an error into a Json string of its text, so a case expecting FAILED checks that
// the command failed with exactly this message.
const Json FAILED = "Failed to get list of devices";  // stands for the error answer below

// Each default field holds the device's name, or nullptr (Json null) when the command reports no
// default.
struct ListingCase {
  const char* label;
  std::function<void(FakeAudioHost&)> arrange;
  Json audios;  // the array, or FAILED for the error answer
  Json mics;
  Json default_audio;
  Json default_mic;
};

// PrintTo lets gtest show the case label in failure output instead of the struct's bytes.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.label; }

class DeviceCommands : public ::testing::TestWithParam<ListingCase> {};

// Collapsing a Result into one Json value lets every command be checked with a single EXPECT_EQ
// against the table.
Json answer(const Result<Json>& result) { return result.ok() ? *result : Json(result.error()); }

TEST_P(DeviceCommands, AnswerTheListsAndDefaults) {
  const ListingCase& c = GetParam();
  FakeAudioHost host;
  // Each case arranges its own fresh host, so no devices or errors carry over between cases.
  c.arrange(host);
  std::ostringstream out;
  EXPECT_EQ(answer(list_audios(host, out)), c.audios);
  EXPECT_EQ(answer(list_mics(host, out)), c.mics);
  EXPECT_EQ(answer(default_audio(host)), c.default_audio);
  EXPECT_EQ(answer(default_mic(host)), c.default_mic);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceCommands,
    ::testing::Values(
        ListingCase{"no_devices", [](FakeAudioHost&) {}, Json::array(), Json::array(), nullptr, nullptr},
        ListingCase{"each_direction_listed_apart",
                    [](FakeAudioHost& h) {
                      // Two separate devices are both named Headset, one per direction. Each list
                      // shows only the devices of its own direction.
                      h.default_output = h.add(output("Headset"));
                      h.default_input = h.add(input("Headset"));
                      h.add(output("Speakers"));
                    },
                    Json::array({"Headset", "Speakers"}), Json::array({"Headset"}), "Headset", "Headset"},
        ListingCase{"duplicate_names_kept",
                    [](FakeAudioHost& h) {
                      h.add(output("USB Audio"));
                      // Both devices named USB Audio are listed. The default is the second one and
                      // is answered by its name.
                      h.default_output = h.add(output("USB Audio"));
                    },
                    Json::array({"USB Audio", "USB Audio"}), Json::array(), "USB Audio", nullptr},
        ListingCase{"output_name_unreadable",
                    [](FakeAudioHost& h) {
                      auto spec = output("Speakers");
                      // A name error on the default output makes list_audios fail. default_audio
                      // still succeeds but answers null, and the microphone list is unaffected.
                      spec.name_error = "gone";
                      h.default_output = h.add(spec);
                      h.add(input("Mic"));
                    },
                    FAILED, Json::array({"Mic"}), nullptr, nullptr},
        ListingCase{"input_config_unreadable",
                    [](FakeAudioHost& h) {
                      h.add(output("Speakers"));
                      auto spec = input("Mic");
                      // A config error fails list_mics, because listing reads each config.
                      // default_mic still answers the name, since answering a default does not
                      // need the config.
                      spec.config_error = "busy";
                      h.default_input = h.add(spec);
                    },
                    Json::array({"Speakers"}), FAILED, nullptr, "Mic"},
        ListingCase{"enumeration_fails",
                    [](FakeAudioHost& h) {
                      h.default_output = h.add(output("Speakers"));
                      // Enumeration failure fails both lists. default_output_device is served
                      // without enumerating, so default_audio still answers Speakers.
                      h.enumerate_error = "server gone";
                    },
                    FAILED, FAILED, "Speakers", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DeviceListing, PrintsOneBlockPerDeviceOfItsDirection) {
  FakeAudioHost host;
  host.add(output("Speakers"));
  host.add(input("Microphone"));
  std::ostringstream out;
  // Only the output device is printed, under a header line and between two rows of hashes.
  auto names = list_output_devices(host, out);
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(out.str(),
            "Available output devices:\n"
            "############################\n"
            "# Name Speakers\n"
            "# Support output true\n"
            "# Config DeviceConfig { channels: 2, sample_rate: 48000, buffer_size: Range { min: 64, max: 4096 }, "
            "sample_format: f32 }\n"
            "############################\n");

  // The buffer is cleared so the input listing is compared on its own.
  out.str("");
  ASSERT_TRUE(list_input_devices(host, out).ok());
  EXPECT_EQ(out.str(),
            "Available input devices:\n"
            "############################\n"
            "# Name Microphone\n"
            "# Support input true\n"
            "# Config DeviceConfig { channels: 1, sample_rate: 16000, buffer_size: Unknown, sample_format: i16 }\n"
            "############################\n");
}

TEST(DeviceListing, AFailureKeepsWhatWasPrinted) {
  FakeAudioHost host;
  host.add(output("Speakers"));
  auto broken = output("Broken");
  broken.config_error = "busy";
  // Broken's config error stops its block after the name and support lines. The Speakers block
  // before it stays in the output, and Broken's block gets no closing row.
  host.add(broken);
  std::ostringstream out;
  EXPECT_FALSE(list_output_devices(host, out).ok());
  EXPECT_EQ(out.str(),
            "Available output devices:\n"
            "############################\n"
            "# Name Speakers\n"
            "# Support output true\n"
            "# Config DeviceConfig { channels: 2, sample_rate: 48000, buffer_size: Range { min: 64, max: 4096 }, "
            "sample_format: f32 }\n"
            "############################\n"
            "############################\n"
            "# Name Broken\n"
            "# Support output true\n");

  out.str("");
  FakeAudioHost empty;
  // A host with no devices prints only the header line and succeeds.
  EXPECT_TRUE(list_output_devices(empty, out).ok());
  EXPECT_EQ(out.str(), "Available output devices:\n");
}

TEST(DeviceListing, InstalledHandlersUseAFreshHostPerCall) {
  int hosts = 0;
  AudioCommandHandlers handlers;
  // The factory counts its calls. Each host it makes has only a default output named Speakers.
  install_device_commands(handlers, [&hosts] {
    ++hosts;
    auto host = std::make_unique<FakeAudioHost>();
    host->default_output = host->add(output("Speakers"));
    return host;
  });
  ::testing::internal::CaptureStdout();
  auto audios = handlers.list_audios();
  auto mics = handlers.list_mics();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer(audios), Json::array({"Speakers"}));
  EXPECT_EQ(answer(mics), Json::array());
  EXPECT_EQ(answer(handlers.default_audio()), "Speakers");
  EXPECT_EQ(answer(handlers.default_mic()), nullptr);
  // Four commands made four hosts, so each handler call asked the factory for a new host.
  EXPECT_EQ(hosts, 4);
}

}  // namespace
}  // namespace tavik::audio
