#include "settings/traits.h"

#include <locale.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/atomic_file.h"
#include "util/console.h"
#include "util/json_describe.h"
#include "util/json_outline.h"
#include "util/json_read.h"
#include "util/os_error.h"
#include "util/utf8.h"

namespace tavik::settings {
namespace {

constexpr std::array<std::string_view, 3> kFieldNames = {"opacity", "contentProtected", "blackholeStepsShows"};
constexpr std::string_view kFileName = "settings.json";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

std::optional<std::size_t> field_index(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i)
    if (kFieldNames[i] == key) return i;
  return std::nullopt;
}

// The JSON value written as `text`, for a type-mismatch message: an array or object only
// by its kind, as it may be deeper than the reader takes.
Result<Json> mismatched_value(std::string_view text) {
  if (text.starts_with('[')) return Json::array();
  if (text.starts_with('{')) return Json::object();
  return read_json(text);
}

// A JSON number as a 32-bit real, whatever its size: beyond a float's range it becomes an
// infinity (below it, zero), so "1e39" and a 400-digit integer alike read as too large,
// for the range check to refuse, instead of as unreadable.
float opacity_from_number(std::string_view text) {
  using CLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;
  const CLocale c_locale(newlocale(LC_ALL_MASK, "C", nullptr), &freelocale);
  const double value = strtod_l(std::string(text).c_str(), nullptr, c_locale.get());
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (std::fabs(value) > std::numeric_limits<float>::max()) return value > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(value);
}

Result<void> assign_field(Settings& out, std::size_t index, std::string_view value) {
  if (index == 0) {
    if (is_json_number(value)) {
      out.opacity = opacity_from_number(value);
      return {};
    }
    auto found = mismatched_value(value);
    return make_error(found ? invalid_type(*found, "f32") : found.error());
  }
  if (value == "true" || value == "false") {
    (index == 1 ? out.contentProtected : out.blackholeStepsShows) = value == "true";
    return {};
  }
  auto found = mismatched_value(value);
  return make_error(found ? invalid_type(*found, "a boolean") : found.error());
}

// An object key as written, decoded; nothing for a key no field can have (one holding an
// unpaired surrogate).
std::optional<std::string> decoded_key(std::string_view written) {
  if (written.find('\\') == std::string_view::npos) return std::string(written);
  auto read = read_json("\"" + std::string(written) + "\"");
  if (!read) return std::nullopt;
  return read->get<std::string>();
}

std::string text_of(const Result<void>& r) { return r.ok() ? std::string() : r.error(); }

}  // namespace

bool opacity_in_range(float opacity) { return !(opacity < 0.0F) && !(opacity > 1.0F); }

std::string format_opacity(float opacity) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), opacity);
  std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // 'n': inf/nan stay as they are
  // The shortest exponent form pads to two digits ("1e-05"); one digit reads back the same.
  if (const auto e = text.find('e'); e != std::string::npos) {
    std::size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) {
      if (text[digits] == '+') text.erase(digits, 1);
      else ++digits;
    }
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  }
  return text;
}

std::string to_pretty_text(const Settings& s) {
  return "{\n  \"opacity\": " + format_opacity(s.opacity) + ",\n  \"contentProtected\": " +
         (s.contentProtected ? "true" : "false") + ",\n  \"blackholeStepsShows\": " +
         (s.blackholeStepsShows ? "true" : "false") + "\n}";
}

Json to_json(const Settings& s) {
  Json out = Json::object();
  // Going through the shortest text gives the double whose JSON form is that text.
  out["opacity"] = std::strtod(format_opacity(s.opacity).c_str(), nullptr);
  out["contentProtected"] = s.contentProtected;
  out["blackholeStepsShows"] = s.blackholeStepsShows;
  return out;
}

Result<Settings> parse_settings(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    return make_error("parse error at line 1, column 1: syntax error while parsing value - unexpected byte-order mark; expected '[', '{', or a literal");

  // Only the three fields are read; any other key is skipped whatever it holds.
  const auto outline = outline_json(text);
  if (!outline) {
    auto read = read_json(text);
    return make_error(read ? std::string("parse error: not one JSON value") : read.error());
  }

  Settings out;
  if (outline->kind == JsonOutline::Kind::Object) {
    // The fields' values in document order, as a streaming reader meets them.
    std::vector<std::pair<std::size_t, std::string_view>> fields;
    std::array<bool, 3> seen{};
    for (const auto& [key, value] : outline->entries) {
      const auto name = decoded_key(key);
      const auto index = name ? field_index(*name) : std::nullopt;
      if (!index) continue;
      if (seen[*index]) return make_error("duplicate field `" + std::string(kFieldNames[*index]) + "`");
      seen[*index] = true;
      fields.emplace_back(*index, value);
    }
    for (std::size_t i = 0; i < kFieldNames.size(); ++i)
      if (!seen[i]) return make_error("missing field `" + std::string(kFieldNames[i]) + "`");
    for (const auto& [index, value] : fields)
      if (auto r = assign_field(out, index, value); !r) return make_error(text_of(r));
    return out;
  }
  if (outline->kind == JsonOutline::Kind::Array) {
    const auto& elements = outline->entries;
    for (std::size_t i = 0; i < elements.size() && i < kFieldNames.size(); ++i)
      if (auto r = assign_field(out, i, elements[i].value); !r) return make_error(text_of(r));
    if (elements.size() != kFieldNames.size())
      return make_error("invalid length " + std::to_string(elements.size()) +
                        ", expected struct Settings with 3 elements");
    return out;
  }
  auto scalar = read_json(text);
  return make_error(scalar ? invalid_type(*scalar, "struct Settings") : scalar.error());
}

Result<std::filesystem::path> settings_path(platform::ShellHandle& app) {
  auto dir = app.app_data_dir();
  if (!dir) return make_error("Failed to get app data directory");
  std::error_code ec;
  if (!std::filesystem::is_directory(*dir, ec)) {
    std::filesystem::create_directories(*dir, ec);
    if (ec) return make_error("Failed to create app data directory: " + ec.message() + " (os error " + std::to_string(ec.value()) + ")");
  }
  return *dir / kFileName;
}

namespace {

// Settings errors carry only the system's text.
Error system_text(const Error& error) { return make_error(os_error_text(error.os_error)); }

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  auto text = read_file_if_exists(path);
  if (!text) return system_text(text.failure());
  if (!*text) return make_error(os_error_text(ENOENT));
  return std::move(**text);
}

// The file keeps its mode (new files get 0644); a read-only file is refused, as truncating
// it in place would be.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const AtomicWriteOptions options{.mode = 0644, .keep_existing_mode = true, .refuse_read_only_target = true};
  if (auto replaced = replace_file_atomically(path, content, options); !replaced) return system_text(replaced.failure());
  // Makes the rename itself durable; a failure here leaves the new content in place.
  (void)sync_directory_of(path);
  return {};
}

// The file's settings, unchecked; a failure's code tells a missing file (NotFound) from
// one that cannot be read (Unreadable) or parsed (Unparsable).
Result<Settings> read_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return make_error(ErrorCode::NotFound, "Settings file does not exist");
  auto text = read_whole_file(path);
  if (!text) return make_error(ErrorCode::Unreadable, "Failed to read settings file: " + text.error());
  if (!is_valid_utf8(*text))
    return make_error(ErrorCode::Unreadable, "Failed to read settings file: " + std::string(kNotUtf8));
  auto parsed = parse_settings(*text);
  if (!parsed) return make_error(ErrorCode::Unparsable, "Failed to parse settings JSON: " + parsed.error());
  return parsed;
}

}  // namespace

Result<Settings> read_settings(platform::ShellHandle& app) {
  auto path = settings_path(app);
  if (!path) return make_error(path.error());
  auto settings = read_file(*path);
  if (settings && !opacity_in_range(settings->opacity)) return make_error(std::string(kOpacityRangeError));
  return settings;
}

Result<void> save_settings(platform::ShellHandle& app, const Settings& settings) {
  auto path = settings_path(app);
  if (!path) return make_error(path.error());
  if (!opacity_in_range(settings.opacity)) return make_error(std::string(kOpacityRangeError));
  if (auto written = write_file_atomically(*path, to_pretty_text(settings)); !written)
    return make_error("Failed to write settings file: " + written.error());
  return {};
}

Result<void> ensure_settings_file(platform::ShellHandle& app) {
  auto path = settings_path(app);
  if (!path) return make_error(path.error());
  const auto read = read_file(*path);
  if (read) return {};
  switch (read.error_code()) {
    case ErrorCode::Unreadable: print_stdout_line("Settings file unreadable, recreating..."); break;
    case ErrorCode::Unparsable: print_stdout_line("Settings file corrupted, recreating..."); break;
    default: break;  // a missing file is created without a word
  }
  if (auto written = write_file_atomically(*path, to_pretty_text(Settings{})); !written)
    return make_error("Failed to write settings file: " + written.error());
  return {};
}

}  // namespace tavik::settings
