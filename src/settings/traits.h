#pragma once
// The `Settings` record and its file `settings.json` in the per-user data directory:
// where it lives, how it is written and read, and the start-up check that keeps it
// present and readable.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "util/json.h"
#include "util/result.h"

namespace tavik::settings {

struct Settings {
  float opacity = 1.0F;
  bool contentProtected = true;
  bool blackholeStepsShows = false;

  bool operator==(const Settings&) const = default;
};

inline constexpr std::string_view kOpacityRangeError = "Opacity must be between 0.0 and 1.0";

bool opacity_in_range(float opacity);

// The shortest decimal text that reads back as the same 32-bit value, always with a
// fraction or an exponent ("1.0", "0.85", "1e-5").
std::string format_opacity(float opacity);

// The file's form: pretty-printed, keys in field order, no line end after the brace.
std::string to_pretty_text(const Settings& settings);

// The command answer: an object with the keys in field order, whose opacity prints as
// format_opacity does.
Json to_json(const Settings& settings);

// Reads the file's text: an object with each field exactly once (other keys skipped) or
// an array of exactly three values, with only whitespace around it. The error is the
// reader's description of the fault.
Result<Settings> parse_settings(std::string_view text);

// The path of settings.json; creates the data directory when it is missing.
Result<std::filesystem::path> settings_path(platform::ShellHandle& app);

// The stored record, with its opacity in range.
Result<Settings> read_settings(platform::ShellHandle& app);

// Replaces the file with the record in the pretty form.
Result<void> save_settings(platform::ShellHandle& app, const Settings& settings);

// Leaves a readable, parsable file alone; writes the defaults over a missing, unreadable
// or unparsable one (saying so on standard output for the last two).
Result<void> ensure_settings_file(platform::ShellHandle& app);

}  // namespace tavik::settings
