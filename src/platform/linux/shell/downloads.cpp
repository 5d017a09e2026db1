/*
 * Holds the download rules without GTK: which blob: addresses count as the page's own, how a
 * suggested name becomes a single safe file name, which folder receives downloads, and how a fresh
 * file is claimed there. reserve_download_path passes the name through safe_download_name, then
 * numbers it with with_number until an exclusive create succeeds.
 */
#include "platform/linux/shell/downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/shell/origin.h"

namespace tavik::shell {
namespace {

constexpr std::size_t kMaxNameBytes = 200;  // well below NAME_MAX with " (999)" added
// Up to 1000 names are tried: the bare name, then " (1)" through " (999)".
constexpr int kMaxAttempts = 1000;

std::string with_number(std::string_view name, int n) {
  // n is 0 for the first attempt, which keeps the name unchanged.
  if (n == 0) return std::string(name);
  const auto dot = name.rfind('.');
  // Only the last dot counts, and a dot at position 0 is no extension: "a.tar.gz" with 2 gives
  // "a.tar (2).gz", and ".profile" gives ".profile (2)".
  const bool has_ext = dot != std::string_view::npos && dot > 0;
  const auto stem = has_ext ? name.substr(0, dot) : name;
  const auto ext = has_ext ? name.substr(dot) : std::string_view{};
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext);
}

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cut_utf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back from the cut point over continuation bytes (10xxxxxx), so the byte at end begins a
  // character and the kept prefix ends on a whole one.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

bool is_page_download_address(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  return uri.starts_with(kBlob) && is_app_origin(uri.substr(kBlob.size()));
}

std::string safe_download_name(std::string_view suggested) {
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    // Separators become '_' and control bytes (below 0x20, and 0x7F) are dropped; bytes from 0x80
    // up are kept, so UTF-8 text survives.
    if (c == '/' || c == '\\')
      name += '_';
    else if (byte >= 0x20 && byte != 0x7F)
      name += c;
  }
  if (name.size() > kMaxNameBytes) {
    // Keep a short extension when cutting a long name.
    const auto dot = name.rfind('.');
    // An extension is short when it is at most 16 bytes including its dot; e.g. a 300-byte name
    // ending ".pdf" keeps ".pdf" and its stem is cut to 196 bytes, for 200 in all.
    const bool short_ext = dot != std::string::npos && name.size() - dot <= 16;
    const std::string ext = short_ext ? name.substr(dot) : std::string();
    name = cut_utf8(name.substr(0, short_ext ? dot : name.size()), kMaxNameBytes - ext.size()) + ext;
  }
  // Trimmed after the cut, which may leave nothing (a name of stray continuation bytes).
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // An empty result, after stripping leading dots and spaces and trailing spaces, becomes
  // "download".
  return name.empty() ? "download" : name;
}

Result<std::filesystem::path> download_dir_for(const EnvLookup& env, const char* configured) {
  if (const char* dir = env("XDG_DOWNLOAD_DIR"); dir != nullptr && dir[0] == '/')
    return std::filesystem::path(dir);
  if (configured != nullptr && configured[0] == '/') return std::filesystem::path(configured);
  if (const char* home = env("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / "Downloads";
  return make_error("cannot find the user's download folder: HOME is not set");
}

Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view name) {
  std::error_code ec;
  // create_directories reports no error when the folder already exists, so only a real failure
  // stops the reservation.
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error("cannot create " + dir.string() + ": " + ec.message());
  const std::string safe = safe_download_name(name);
  for (int n = 0; n < kMaxAttempts; ++n) {
    auto path = dir / with_number(safe, n);
    // O_EXCL makes the choice and the claim one step: no other writer can slip in.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any error other than a taken name, such as a permission error, ends the search at once.
    if (errno != EEXIST) return make_error("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  return make_error("no free file name for " + safe + " in " + dir.string());
}

}  // namespace tavik::shell
