/*
 * Tests the command dispatcher against a fake shell: which names it takes, how it reports argument
 * errors, which commands answer on the calling thread and which answer later, and how settings and
 * window commands change the shell. Each dispatcher is built from audio handlers, a serial queue
 * and a window switch lock. The call helper dispatches, waits for the answer, then waits for the
 * shell to go idle before the test checks side effects. Requests carry a recording responder, and
 * tests check both the answer and how many answers arrived, so a doubled or missing answer fails.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include "lib/command_dispatcher.h"
#include "settings/traits.h"
#include "support/fake_shell.h"

namespace tavik {
namespace {

using tavik::testing::FakeShell;
using tavik::testing::make_bytes_request;
using tavik::testing::make_request;
using tavik::testing::RecordingResponder;

class DispatcherTest : public ::testing::Test {
 protected:
  // The default handlers are empty, which the unavailable-audio test relies on.
  CommandDispatcher make(AudioCommandHandlers audio = {}) {
    return CommandDispatcher(std::move(audio), std::make_shared<SerialQueue>(),
                             std::make_shared<windows::WindowSwitchLock>());
  }
  // Dispatches and waits for the answer.
  RecordingResponder::Answer call(const CommandDispatcher& d, tavik::testing::TestRequest r) {
    // dispatch reports whether the name was taken; the answer itself may arrive later.
    EXPECT_TRUE(d.dispatch(r.request, shell.handle())) << r.request.name;
    auto answer = r.responder->wait();
    EXPECT_TRUE(answer.has_value()) << r.request.name << " was not answered";
    shell.wait_idle();
    // Exactly one answer per request.
    EXPECT_EQ(r.responder->answer_count(), 1);
    // Returns an empty Answer when none arrived, after the EXPECT above has already failed.
    return answer.value_or(RecordingResponder::Answer{});
  }

  FakeShell shell;
};

// One argument-error case: the command, its args as JSON or as a bytes payload, and the exact
// error text expected.
struct ArgCase {
  const char* name;
  std::string command;
  std::variant<Json, platform::Bytes> args;
  std::string error;
};

// Names the case in gtest output instead of dumping its fields.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class ArgumentErrorTest : public DispatcherTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(ArgumentErrorTest, AnswersTheArgumentErrorAndRunsNothing) {
  const auto& c = GetParam();
  // The settings file content before the call; the test requires it to be unchanged afterwards.
  const std::string before = "[0.5, true, false]";
  tavik::testing::write_file(shell.settings_file(), before);
  shell.add_window("main");
  bool handler_ran = false;
  AudioCommandHandlers audio;
  // Both start handlers set the flag, so a handler run by a rejected request is caught.
  audio.start_audio_transcription = audio.start_mic_transcription =
      [&](auto, auto, auto) -> Result<Json> { handler_ran = true; return Json(nullptr); };
  const auto dispatcher = make(audio);
  auto request = make_request(c.command);
  request.request.args = c.args;
  const auto answer = call(dispatcher, request);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, c.error);
  EXPECT_FALSE(handler_ran);
  // No write reached the settings file, and the main window received no calls.
  EXPECT_EQ(tavik::testing::read_file(shell.settings_file()), before);
  EXPECT_TRUE(shell.window("main")->calls().empty());
}

const platform::Bytes kBytes{1, 2, 3};

// Each error names the offending key, then the reason, with separate wording for a missing key, a
// wrong JSON type and a bytes payload. show_absent shows that key matching is case-sensitive.
// device_before_on_event shows deviceName is checked before onEvent when both are wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentErrorTest,
    ::testing::Values(
        ArgCase{"opacity_absent", "update_opacity", Json::object(),
                "invalid args `opacity` for command `update_opacity`: command update_opacity missing required key opacity"},
        ArgCase{"opacity_string", "update_opacity", Json{{"opacity", "x"}},
                "invalid args `opacity` for command `update_opacity`: invalid type: string \"x\", expected f32"},
        ArgCase{"opacity_null", "update_opacity", Json{{"opacity", nullptr}},
                "invalid args `opacity` for command `update_opacity`: invalid type: null, expected f32"},
        ArgCase{"opacity_bytes", "update_opacity", kBytes,
                "invalid args `opacity` for command `update_opacity`: command update_opacity expected a value for key "
                "opacity but the IPC call used a bytes payload"},
        ArgCase{"show_integer", "update_blackhole_steps_show", Json{{"show", 1}},
                "invalid args `show` for command `update_blackhole_steps_show`: invalid type: integer `1`, expected a boolean"},
        ArgCase{"show_absent", "update_blackhole_steps_show", Json{{"Show", true}},
                "invalid args `show` for command `update_blackhole_steps_show`: command update_blackhole_steps_show "
                "missing required key show"},
        ArgCase{"protected_string", "update_content_protected", Json{{"protected", "true"}},
                "invalid args `protected` for command `update_content_protected`: invalid type: string \"true\", "
                "expected a boolean"},
        ArgCase{"protected_absent", "update_content_protected", Json::object(),
                "invalid args `protected` for command `update_content_protected`: command update_content_protected "
                "missing required key protected"},
        ArgCase{"label_number", "close_window", Json{{"label", 5}},
                "invalid args `label` for command `close_window`: invalid type: integer `5`, expected a string"},
        ArgCase{"label_absent", "close_window", Json::object(),
                "invalid args `label` for command `close_window`: command close_window missing required key label"},
        ArgCase{"label_bytes", "close_window", kBytes,
                "invalid args `label` for command `close_window`: command close_window expected a value for key label "
                "but the IPC call used a bytes payload"},
        ArgCase{"on_event_absent", "start_audio_transcription", Json{{"deviceName", "Speakers"}},
                "invalid args `onEvent` for command `start_audio_transcription`: command start_audio_transcription "
                "missing required key onEvent"},
        ArgCase{"on_event_not_a_channel", "start_mic_transcription", Json{{"deviceName", nullptr}, {"onEvent", "nope"}},
                "invalid args `onEvent` for command `start_mic_transcription`: invalid type: string \"nope\", expected a "
                "channel reference of the calling page"},
        ArgCase{"device_before_on_event", "start_audio_transcription", Json{{"deviceName", 5}, {"onEvent", 7}},
                "invalid args `deviceName` for command `start_audio_transcription`: invalid type: integer `5`, "
                "expected a string"},
        ArgCase{"start_bytes", "start_mic_transcription", kBytes,
                "invalid args `deviceName` for command `start_mic_transcription`: command start_mic_transcription "
                "expected a value for key deviceName but the IPC call used a bytes payload"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatcherTest, UnknownNamesAreNotTaken) {
  const auto dispatcher = make();
  // Names must match exactly and with the same case. Trailing spaces, prefixes, the empty name and
  // a plugin-style name are all refused.
  for (const char* name : {"blackhole_installed", "install_blackhole", "Read_Settings", "READ_SETTINGS", "go_to_Main",
                           "read_settings ", "read", "", "plugin:store|load"}) {
    auto r = make_request(name);
    EXPECT_FALSE(dispatcher.dispatch(r.request, shell.handle())) << name;
    // Waiting for idle lets a stray answer from queued work be counted before the zero check.
    shell.wait_idle();
    EXPECT_EQ(r.responder->answer_count(), 0) << name;
  }
}

TEST_F(DispatcherTest, StartCommandsTakeAnOptionalDeviceNameAndTheChannel) {
  std::vector<std::optional<std::string>> devices;
  std::vector<bool> got_channel;
  AudioCommandHandlers audio;
  audio.start_audio_transcription = audio.start_mic_transcription =
      [&](std::shared_ptr<platform::ShellHandle> app, std::optional<std::string> device,
          std::shared_ptr<platform::EventChannel> channel) -> Result<Json> {
    // The handler receives the same shell handle that was passed to dispatch.
    EXPECT_EQ(app, shell.handle());
    devices.push_back(device);
    got_channel.push_back(channel != nullptr);
    return Json(nullptr);
  };
  const auto dispatcher = make(audio);
  // The three cases are: onEvent alone, an explicit null deviceName, and a named device plus an
  // extra key that is ignored.
  for (const Json& args : {Json{{"onEvent", "__CHANNEL__:1"}}, Json{{"deviceName", nullptr}, {"onEvent", "__CHANNEL__:2"}},
                           Json{{"deviceName", "Headset"}, {"onEvent", "__CHANNEL__:3"}, {"app", 1}}}) {
    const auto answer = call(dispatcher, make_request("start_mic_transcription", args));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, Json(nullptr));
  }
  // An absent deviceName and a null one both reach the handler as nullopt.
  EXPECT_EQ(devices, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "Headset"}));
  EXPECT_EQ(got_channel, (std::vector<bool>{true, true, true}));
}

TEST_F(DispatcherTest, AudioCommandsWithoutHandlersAnswerThatAudioIsUnavailable) {
  const auto dispatcher = make();
  // Each of these answers the same error when its handler is unset.
  for (const char* name : {"list_audios", "list_mics", "default_audio", "default_mic", "screenshot_all",
                           "stop_transcription"}) {
    const auto answer = call(dispatcher, make_request(name));
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.error, "audio commands are not available") << name;
  }
  // onEvent is supplied so argument parsing passes and the missing handler is what gets reported.
  const auto answer = call(dispatcher, make_request("start_audio_transcription", Json{{"onEvent", "__CHANNEL__:1"}}));
  EXPECT_EQ(answer.error, "audio commands are not available");
}

TEST_F(DispatcherTest, SyncCommandsRunOnTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  AudioCommandHandlers audio;
  audio.list_audios = [&]() -> Result<Json> {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    return Json::array({"Speakers", "Headset"});
  };
  audio.default_mic = []() -> Result<Json> { return Json(nullptr); };
  const auto dispatcher = make(audio);

  // Extra keys in the args are ignored.
  auto r = make_request("list_audios", Json{{"ignored", true}});
  ASSERT_TRUE(dispatcher.dispatch(r.request, shell.handle()));
  // Answered before dispatch returned: no task was involved.
  ASSERT_EQ(r.responder->answer_count(), 1);
  // wait returns the answer that was already recorded during dispatch.
  EXPECT_EQ(r.responder->wait()->value, Json::array({"Speakers", "Headset"}));
  EXPECT_EQ(call(dispatcher, make_request("default_mic")).value, Json(nullptr));
}

TEST_F(DispatcherTest, ScreenshotGrabsOnTheCallingThreadAndEncodesOffItInRequestOrder) {
  const auto caller = std::this_thread::get_id();
  // The first encoding blocks on this future, so it cannot finish until all three dispatches have
  // returned.
  std::promise<void> release_first;
  auto first_may_finish = release_first.get_future().share();
  std::atomic<bool> first_encoded = false;
  std::vector<std::string> grabs;
  AudioCommandHandlers audio;
  // The grab runs during dispatch and returns either an error or a closure that does the encoding
  // later.
  audio.screenshot_all = [&]() -> Result<AudioCommandHandlers::Sync> {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    grabs.push_back("grab " + std::to_string(grabs.size() + 1));
    // The third grab fails, so its answer is an error with no encoding step.
    if (grabs.size() == 3) return make_error("Failed to capture screen!");
    // index captures the grab number at grab time, so each closure returns its own position: 1,
    // then 2.
    return AudioCommandHandlers::Sync([&, index = grabs.size()]() -> Result<Json> {
      EXPECT_NE(std::this_thread::get_id(), caller);
      if (index == 1) {
        first_may_finish.wait();
        first_encoded = true;
      } else {
        // Had a later encoding run while the first was blocked, first_encoded would still be false
        // here.
        EXPECT_TRUE(first_encoded) << "an encoding overtook the one before it";
      }
      return Json(index);
    });
  };
  const auto dispatcher = make(audio);

  auto first = make_request("screenshot_all");
  auto second = make_request("screenshot_all");
  auto third = make_request("screenshot_all");
  for (auto* r : {&first, &second, &third}) EXPECT_TRUE(dispatcher.dispatch(r->request, shell.handle()));
  // Every grab happened during its dispatch; the first encoding holds back the later answers.
  EXPECT_EQ(grabs, (std::vector<std::string>{"grab 1", "grab 2", "grab 3"}));
  // The third request's error is known at dispatch, yet its answer is still held behind the
  // blocked first encoding.
  EXPECT_EQ(first.responder->answer_count(), 0);
  EXPECT_EQ(third.responder->answer_count(), 0);
  // Releases the first encoding; the answers then arrive in request order.
  release_first.set_value();
  shell.wait_idle();
  // An initializer_list of optional answers, read by index through begin().
  const auto answers = {first.responder->wait(), second.responder->wait(), third.responder->wait()};
  for (const auto& answer : answers) ASSERT_TRUE(answer);
  EXPECT_EQ(answers.begin()[0]->value, Json(1));
  EXPECT_EQ(answers.begin()[1]->value, Json(2));
  EXPECT_EQ(answers.begin()[2]->error, "Failed to capture screen!");
}

TEST_F(DispatcherTest, TaskCommandsAnswerEvenWhenTheHandlerThrows) {
  AudioCommandHandlers audio;
  // The exception becomes an error answer prefixed with the command name.
  audio.stop_transcription = []() -> Result<Json> { throw std::runtime_error("boom"); };
  const auto answer = call(make(audio), make_request("stop_transcription"));
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "command stop_transcription failed: boom");
}

TEST_F(DispatcherTest, SettingsAndWindowCommandsThroughTheTable) {
  const auto dispatcher = make();
  EXPECT_EQ(call(dispatcher, make_request("read_settings")).error, "Settings file does not exist");
  tavik::testing::write_file(shell.settings_file(), "[0.5, false, true]");
  // The file's three array items map in order to opacity, contentProtected and
  // blackholeStepsShows.
  EXPECT_EQ(call(dispatcher, make_request("read_settings")).value.dump(),
            R"({"opacity":0.5,"contentProtected":false,"blackholeStepsShows":true})");
  // The integer 1 is accepted as an opacity.
  EXPECT_EQ(call(dispatcher, make_request("update_opacity", Json{{"opacity", 1}})).value, Json(true));
  EXPECT_EQ(call(dispatcher, make_request("update_opacity", Json{{"opacity", 1.01}})).error,
            "Opacity must be between 0.0 and 1.0");
  EXPECT_EQ(call(dispatcher, make_request("update_blackhole_steps_show", Json{{"show", false}})).value, Json(true));
  // The rejected 1.01 left opacity at 1.0, and the steps-show update stored false.
  EXPECT_EQ(settings::parse_settings(tavik::testing::read_file(shell.settings_file())).value(),
            (settings::Settings{1.0F, false, false}));

  ::testing::internal::CaptureStdout();
  shell.add_window("auth");
  // go_to_main sent from the auth window leaves only main open.
  auto answer = call(dispatcher, make_request("go_to_main", Json::object(), "auth"));
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, Json(nullptr));
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(call(dispatcher, make_request("update_content_protected", Json{{"protected", true}})).value, Json(true));
  EXPECT_TRUE(shell.window("main")->state().content_protected);
  // This request comes from auth, which is no longer open, so the lookup fails.
  EXPECT_EQ(call(dispatcher, make_request("update_content_protected", Json{{"protected", true}}, "auth")).error,
            "Window not found");
  // The extra handle key is ignored; main is replaced by auth.
  EXPECT_EQ(call(dispatcher, make_request("go_to_auth", Json{{"handle", 1}})).value, Json(nullptr));
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"auth"});
  // main was closed by go_to_auth, so it cannot be found.
  EXPECT_EQ(call(dispatcher, make_request("close_window", Json{{"label", "main"}})).error, "Window not found");
  EXPECT_EQ(call(dispatcher, make_request("close_window", Json{{"label", "auth"}})).value, Json(nullptr));
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(shell.window_labels().empty());
}

// Pages send settings changes without waiting. Interleaved from several threads, every
// change lands in the order the dispatcher received it, the last one of each field is the
// one stored, and a reader never sees a torn file.
TEST_F(DispatcherTest, InterleavedSettingsChangesKeepTheLastValueOfEachField) {
  // Starts from default settings so every read, including the first, has a parsable file.
  tavik::testing::write_file(shell.settings_file(), settings::to_pretty_text({}));
  shell.add_window("main");
  const auto dispatcher = make();

  // Held across dispatch and the record of the last value, so the recorded order matches the
  // dispatch order across all four threads.
  std::mutex order;
  settings::Settings last;
  std::vector<std::shared_ptr<RecordingResponder>> responders;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};

  // Polls the file until done is set; any read that fails to parse is reported as torn.
  std::thread reader([&] {
    while (!done) {
      const auto text = tavik::testing::read_file(shell.settings_file());
      const auto parsed = settings::parse_settings(text);
      EXPECT_TRUE(parsed.ok()) << "torn file: " << text;
      ++reads;
    }
  });

  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      // Seeded by thread index, so each thread's sequence repeats from run to run, though the
      // interleaving between threads does not.
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < 60; ++i) {
        const int field = static_cast<int>(random() % 3);
        const bool flag = random() % 2 == 0;
        // A multiple of 0.01 from 0.0 to 1.0, always inside the valid range, so each opacity
        // update is expected to succeed.
        const float opacity = static_cast<float>(random() % 101) / 100.0F;
        tavik::testing::TestRequest r =
            field == 0   ? make_request("update_opacity", Json{{"opacity", opacity}})
            : field == 1 ? make_request("update_blackhole_steps_show", Json{{"show", flag}})
                         : make_request("update_content_protected", Json{{"protected", flag}});
        std::lock_guard lock(order);
        // An ASSERT failure here returns only from the lambda, ending that sender's loop.
        ASSERT_TRUE(dispatcher.dispatch(r.request, shell.handle()));
        responders.push_back(r.responder);
        if (field == 0) last.opacity = opacity;
        else if (field == 1) last.blackholeStepsShows = flag;
        else last.contentProtected = flag;
      }
    });
  }
  for (auto& s : senders) s.join();
  // Answers are awaited only after all senders finish; each update answers true.
  for (const auto& responder : responders) {
    const auto answer = responder->wait();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok) << answer->error;
    EXPECT_EQ(answer->value, Json(true));
  }
  // Idle before the reader stops, so its reads also cover the last writes.
  shell.wait_idle();
  done = true;
  reader.join();

  const auto stored = settings::parse_settings(tavik::testing::read_file(shell.settings_file()));
  ASSERT_TRUE(stored.ok());
  // The stored file holds the last value dispatched for each field.
  EXPECT_EQ(*stored, last);
  // The last content-protection value also reached the window.
  EXPECT_EQ(shell.window("main")->state().content_protected, last.contentProtected);
  // Confirms the reader did at least one read, so the torn-file check was exercised.
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace tavik
