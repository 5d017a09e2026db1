/*
 * Tests the settings record of opacity, contentProtected and blackholeStepsShows. Settings are
 * written as a pretty file form and as a compact command answer. parse_settings accepts an object
 * or a three-element array, and its error texts are checked. The file operations are tested
 * through FakeShell. Parsing does not range-check opacity; read_settings and the saving commands
 * refuse values outside 0.0 to 1.0. ensure_settings_file keeps any file that parses and replaces
 * one that does not with the defaults. Every save writes the whole pretty form, and a failed save
 * leaves the old file in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "settings/command.h"
#include "settings/traits.h"
#include "support/fake_shell.h"

namespace tavik::settings {
namespace {

using tavik::testing::FakeShell;
using tavik::testing::read_file;
using tavik::testing::write_file;

// Overlarge numbers parse to an infinite float rather than failing, and only the range check
// refuses them.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Settings{} defaults: opacity 1.0, content protection on, steps hidden. Opacity keeps its
// fraction even when whole.
constexpr const char* kDefaultFile = "{\n  \"opacity\": 1.0,\n  \"contentProtected\": true,\n  \"blackholeStepsShows\": false\n}";

TEST(SettingsFormat, DefaultFileBytes) { EXPECT_EQ(to_pretty_text(Settings{}), kDefaultFile); }

// format_opacity gives the shortest text that reads back to the same float, always marked as
// non-integer. 1.0F gives "1.0", not "1"; 0.123456789F needs only "0.12345679"; 1e-5F uses an
// exponent. strtof checks the round trip for each value.
TEST(SettingsFormat, OpacityWrittenShortestWithFraction) {
  EXPECT_EQ(to_pretty_text({0.85F, false, true}),
            "{\n  \"opacity\": 0.85,\n  \"contentProtected\": false,\n  \"blackholeStepsShows\": true\n}");
  for (const auto& [value, text] : std::vector<std::pair<float, std::string>>{
           {1.0F, "1.0"}, {0.0F, "0.0"}, {0.1F, "0.1"}, {0.85F, "0.85"}, {0.333F, "0.333"}, {1e-5F, "1e-5"},
           {0.123456789F, "0.12345679"}}) {
    EXPECT_EQ(format_opacity(value), text);
    EXPECT_EQ(std::strtof(format_opacity(value).c_str(), nullptr), value) << text;
  }
}

// Keys come in field order, not sorted: contentProtected would sort before opacity.
TEST(SettingsFormat, CommandAnswerIsCompactWithKeyOrder) {
  EXPECT_EQ(to_json({0.85F, true, false}).dump(), R"({"opacity":0.85,"contentProtected":true,"blackholeStepsShows":false})");
  EXPECT_EQ(to_json(Settings{}).dump(), R"({"opacity":1.0,"contentProtected":true,"blackholeStepsShows":false})");
}

struct ReadCase {
  const char* name;
  std::string text;
  // error_part must appear somewhere in the parse error text.
  std::optional<Settings> expected;  // nothing: a parse error containing `error_part`
  const char* error_part = "";
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SettingsParseTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsParseTest, AcceptsOnlyTheDocumentedForms) {
  const auto& c = GetParam();
  const auto parsed = parse_settings(c.text);
  if (c.expected) {
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, *c.expected);
  } else {
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
  }
}

// Objects may list keys in any order. Unknown keys are skipped whatever they hold, even 200 nested
// arrays or lone surrogates, but must still be well-formed JSON. An escaped key still names its
// field. Arrays need exactly three elements. Integer 1 is accepted as opacity, but 1 is not
// accepted as a boolean. Trace the nesting pair: 200 balanced brackets fail on type, because the
// first element is seen to be an array. 200 unclosed brackets hit the 128-level limit at the 129th
// bracket, column 129. Out-of-range numbers saturate: 1e39 and -1e400 become infinities, and
// 1e-400 becomes 0.0.
INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsParseTest,
    ::testing::Values(
        ReadCase{"pretty_default", kDefaultFile, Settings{}},
        ReadCase{"any_key_order", R"({"blackholeStepsShows":true,"opacity":0.5,"contentProtected":false})",
                 Settings{0.5F, false, true}},
        ReadCase{"extra_keys_skipped", R"({"opacity":0.5,"x":{"deep":[1,{"opacity":"no"}]},"contentProtected":false,"blackholeStepsShows":true})",
                 Settings{0.5F, false, true}},
        ReadCase{"array_form", "[0.5, false, true]", Settings{0.5F, false, true}},
        ReadCase{"integer_opacity", R"({"opacity":1,"contentProtected":true,"blackholeStepsShows":false})", Settings{}},
        ReadCase{"surrounding_whitespace", " \t\r\n[0, true, false]\n\n", Settings{0.0F, true, false}},
        ReadCase{"out_of_range_parses", "[2.0, true, false]", Settings{2.0F, true, false}},
        ReadCase{"missing_key", R"({"opacity":1.0,"contentProtected":true})", std::nullopt, "missing field `blackholeStepsShows`"},
        ReadCase{"duplicate_key", R"({"opacity":1.0,"opacity":0.5,"contentProtected":true,"blackholeStepsShows":false})",
                 std::nullopt, "duplicate field `opacity`"},
        ReadCase{"short_array", "[1.0, true]", std::nullopt, "struct Settings with 3 elements"},
        ReadCase{"long_array", "[1.0, true, false, 1]", std::nullopt, "struct Settings with 3 elements"},
        ReadCase{"not_an_object", "null", std::nullopt, "invalid type: null, expected struct Settings"},
        ReadCase{"string_opacity", R"({"opacity":"x","contentProtected":true,"blackholeStepsShows":false})",
                 std::nullopt, "invalid type: string \"x\", expected f32"},
        ReadCase{"number_flag", "[1.0, 1, false]", std::nullopt, "expected a boolean"},
        ReadCase{"empty", "", std::nullopt, "parse error"},
        ReadCase{"trailing_text", "[1.0, true, false] x", std::nullopt, "parse error"},
        ReadCase{"two_values", "[1.0, true, false][1.0, true, false]", std::nullopt, "parse error"},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF[1.0, true, false]", std::nullopt, "byte-order mark"},
        ReadCase{"deep_array_as_opacity", std::string(200, '[') + std::string(200, ']'), std::nullopt,
                 "invalid type: sequence, expected f32"},
        ReadCase{"unclosed_nesting", std::string(200, '['), std::nullopt,
                 "parse error at line 1, column 129: nesting deeper than 128 levels"},
        // Other keys are skipped whatever they hold: any depth, any escape.
        ReadCase{"deep_extra_key_skipped",
                 R"({"opacity":0.5,"x":)" + std::string(200, '[') + std::string(200, ']') +
                     R"(,"contentProtected":false,"blackholeStepsShows":true})",
                 Settings{0.5F, false, true}},
        ReadCase{"lone_surrogate_in_extra_key_skipped",
                 R"({"x":"\ud800","\udc00":1,"opacity":0.5,"contentProtected":false,"blackholeStepsShows":true})",
                 Settings{0.5F, false, true}},
        ReadCase{"escaped_field_key", R"({"op\u0061city":0.5,"contentProtected":false,"blackholeStepsShows":true})",
                 Settings{0.5F, false, true}},
        ReadCase{"malformed_extra_key", R"({"x":[1,],"opacity":0.5,"contentProtected":false,"blackholeStepsShows":true})",
                 std::nullopt, "parse error"},
        // Too large for the field, whichever way it is written: the range check refuses it.
        ReadCase{"opacity_beyond_float", "[1e39, true, false]", Settings{kInfinity, true, false}},
        ReadCase{"opacity_of_400_digits", "[1" + std::string(399, '0') + ", true, false]",
                 Settings{kInfinity, true, false}},
        ReadCase{"opacity_beyond_double", R"({"opacity":-1e400,"contentProtected":true,"blackholeStepsShows":false})",
                 Settings{-kInfinity, true, false}},
        ReadCase{"opacity_below_double", "[1e-400, true, false]", Settings{0.0F, true, false}},
        ReadCase{"nul_after_value", std::string("[1.0, true, false]\0", 19), std::nullopt,
                 "parse error at line 1, column 19: unexpected NUL byte"},
        ReadCase{"nul_inside_object", std::string("{\"opacity\":1.0\0}", 16), std::nullopt, "unexpected NUL byte"}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsFileTest : public ::testing::Test {
 protected:
  FakeShell shell;
  // Each test gets its own FakeShell; store and stored work on the raw bytes of its settings file.
  platform::ShellHandle& app() { return *shell.handle(); }
  void store(std::string_view text) { write_file(shell.settings_file(), text); }
  std::string stored() { return read_file(shell.settings_file()); }
};

TEST_F(SettingsFileTest, FirstRunCreatesDirectoryAndDefaults) {
  // The data directory does not exist yet, so ensure has to create it.
  ASSERT_FALSE(std::filesystem::exists(shell.data_dir()));
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(ensure_settings_file(app()).ok());
  // Only a recreation prints a line, so the first run is silent.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(stored(), kDefaultFile);
}

// ensure only checks that the file parses. Out-of-range opacity, huge numbers, deep extra keys and
// lone surrogates are kept byte for byte.
TEST_F(SettingsFileTest, EnsureKeepsAValidFileEvenWithOpacityOutOfRange) {
  for (const std::string& content :
       {std::string("[2.0, false, true]"), "[1" + std::string(399, '0') + ", false, true]",
        R"({"opacity":0.5,"x":)" + std::string(200, '[') + std::string(200, ']') +
            R"(,"y":"\ud800","contentProtected":false,"blackholeStepsShows":true})"}) {
    store(content);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(ensure_settings_file(app()).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(stored(), content);
  }
}

// Invalid UTF-8 is reported as unreadable; every text that fails to parse, including 100000
// nesting levels and a trailing NUL, is reported as corrupted. Either way the defaults replace it.
TEST_F(SettingsFileTest, EnsureRecreatesCorruptedAndUnreadableFiles) {
  struct Case {
    std::string content;
    std::string line;
  };
  for (const auto& c : {Case{R"({"opacity":1.0})", "Settings file corrupted, recreating...\n"},
                        Case{"\xEF\xBB\xBF[1.0, true, false]", "Settings file corrupted, recreating...\n"},
                        Case{"", "Settings file corrupted, recreating...\n"},
                        Case{std::string(100'000, '[') + std::string(100'000, ']'), "Settings file corrupted, recreating...\n"},
                        Case{std::string("[1.0, true, false]\0", 19), "Settings file corrupted, recreating...\n"},
                        Case{"[1.0, true, \xff]", "Settings file unreadable, recreating...\n"}}) {
    store(c.content);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(ensure_settings_file(app()).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(stored(), kDefaultFile);
  }
}

TEST_F(SettingsFileTest, ReadErrors) {
  // The error messages follow the order of the steps: a missing file, then bytes that are not
  // UTF-8, then the parse, then the opacity range, then a directory standing where the file should
  // be.
  EXPECT_EQ(read_settings(app()).error(), "Settings file does not exist");
  store("[1.0, true, \xff]");
  EXPECT_EQ(read_settings(app()).error(), "Failed to read settings file: stream did not contain valid UTF-8");
  store("[1.0, true]");
  EXPECT_EQ(read_settings(app()).error(),
            "Failed to parse settings JSON: invalid length 2, expected struct Settings with 3 elements");
  // 1.01 is just above range; 1e39 and -1e400 parse as infinities, and each is refused with the
  // same message.
  for (const auto* too_large : {"[1.01, true, false]", "[1e39, true, false]", "[-1e400, true, false]"}) {
    store(too_large);
    EXPECT_EQ(read_settings(app()).error(), "Opacity must be between 0.0 and 1.0") << too_large;
  }
  std::filesystem::remove(shell.settings_file());
  std::filesystem::create_directory(shell.settings_file());
  EXPECT_EQ(read_settings(app()).error(), "Failed to read settings file: Is a directory (os error 21)");
}

TEST_F(SettingsFileTest, PathErrors) {
  // Both read and ensure report a data directory the shell cannot give.
  shell.fail_app_data_dir = true;
  EXPECT_EQ(read_settings(app()).error(), "Failed to get app data directory");
  EXPECT_EQ(ensure_settings_file(app()).error(), "Failed to get app data directory");
  shell.fail_app_data_dir = false;
  // The blocker is made beside the data directory and renamed into its place, so creating the
  // directory fails.
  write_file(shell.data_dir().parent_path() / "blocker", "");
  std::filesystem::remove_all(shell.data_dir());
  // The data directory's place is taken by a file.
  std::filesystem::rename(shell.data_dir().parent_path() / "blocker", shell.data_dir());
  // settings_path itself creates the directory, so the failure shows up there.
  const auto r = settings_path(app());
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Failed to create app data directory: ")) << r.error();
}

TEST_F(SettingsFileTest, WriteFailureIsReported) {
  // Ten bytes cannot hold the default text, so the first write fails.
  const tavik::testing::FileSizeLimit limit(10);
  const auto r = ensure_settings_file(app());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to write settings file: File too large (os error 27)");
  EXPECT_FALSE(std::filesystem::exists(shell.settings_file()));
  // No temporary file is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(shell.data_dir()));
}

TEST_F(SettingsFileTest, SaveRefusesOutOfRangeWithoutTouchingTheFile) {
  store("[0.5, true, false]");
  // The range is checked before anything is written, so the compact file stays as it was.
  EXPECT_EQ(save_settings(app(), {1.5F, true, false}).error(), "Opacity must be between 0.0 and 1.0");
  EXPECT_EQ(stored(), "[0.5, true, false]");
}

// The save replaces the content but keeps the existing file's 0600 permission bits.
TEST_F(SettingsFileTest, SaveKeepsTheFileMode) {
  store(kDefaultFile);
  ::chmod(shell.settings_file().c_str(), 0600);
  ASSERT_TRUE(save_settings(app(), {0.5F, true, false}).ok());
  struct stat info {};
  ::stat(shell.settings_file().c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, ReadCommandAnswersCompactRecord) {
  store("[0.5, false, true]");
  const auto r = read_settings_command(app());
  ASSERT_TRUE(r.ok());
  // The command answers in the compact form, whatever form the file used.
  EXPECT_EQ(r->dump(), R"({"opacity":0.5,"contentProtected":false,"blackholeStepsShows":true})");
}

TEST_F(SettingsFileTest, UpdateOpacityRangeAndRewrite) {
  store(R"([0.5, false, true])");
  // Both ends, 0.0 and 1.0, are inside the range; the last accepted value is what stays stored.
  for (const float accepted : {0.0F, 1.0F, 0.85F}) EXPECT_TRUE(update_opacity(app(), accepted).ok());
  EXPECT_EQ(stored(), "{\n  \"opacity\": 0.85,\n  \"contentProtected\": false,\n  \"blackholeStepsShows\": true\n}");
  // Refused values leave the file as it was, so 0.85 is still there.
  for (const float refused : {-0.1F, 1.01F}) EXPECT_EQ(update_opacity(app(), refused).error(), "Opacity must be between 0.0 and 1.0");
  EXPECT_NE(stored().find("0.85"), std::string::npos);
}

TEST_F(SettingsFileTest, UpdatesDropExtraKeysAndWriteThePrettyForm) {
  // The whole file is rewritten from the parsed record, so the unknown "future" key is dropped.
  store(R"({"opacity":0.5,"future":1,"contentProtected":false,"blackholeStepsShows":false})");
  ASSERT_EQ(update_blackhole_steps_show(app(), true).value(), Json(true));
  EXPECT_EQ(stored(), "{\n  \"opacity\": 0.5,\n  \"contentProtected\": false,\n  \"blackholeStepsShows\": true\n}");
}

TEST_F(SettingsFileTest, UpdatesFailOnMissingOrOutOfRangeFile) {
  // The file is read before the new value is judged: 5.0 gets the missing-file error, not the
  // range error.
  EXPECT_EQ(update_opacity(app(), 5.0F).error(), "Settings file does not exist");
  EXPECT_EQ(update_blackhole_steps_show(app(), true).error(), "Settings file does not exist");
  store("[2.0, true, false]");
  // A stored out-of-range opacity blocks every update, even one that changes only a flag, and the
  // file stays as it was.
  EXPECT_EQ(update_opacity(app(), 0.5F).error(), "Opacity must be between 0.0 and 1.0");
  EXPECT_EQ(update_blackhole_steps_show(app(), true).error(), "Opacity must be between 0.0 and 1.0");
  EXPECT_EQ(stored(), "[2.0, true, false]");
}

TEST_F(SettingsFileTest, FailedSaveIsAnsweredNotReportedAsSuccess) {
  store("[0.5,true,false]");
  // The existing 16-byte file can still be read under the 10-byte limit; only writing the new
  // pretty form fails.
  const tavik::testing::FileSizeLimit limit(10);
  EXPECT_EQ(update_opacity(app(), 0.25F).error(), "Failed to write settings file: File too large (os error 27)");
  EXPECT_EQ(update_blackhole_steps_show(app(), true).error(),
            "Failed to write settings file: File too large (os error 27)");
  EXPECT_EQ(stored(), "[0.5,true,false]");
}

}  // namespace
}  // namespace tavik::settings
