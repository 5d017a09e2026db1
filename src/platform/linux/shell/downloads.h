#pragma once
// Downloads that the page itself starts (a generated file saved through a blob: address
// of our own origin): which ones are accepted, and where they land. Nothing here touches
// GTK; download_handler.cpp wires it to WebKit.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/linux/shell/data_dirs.h"
#include "util/result.h"

namespace tavik::shell {

// True for the addresses the page makes for its own files: blob:tavik://localhost/...
// A data: address names no origin, so any frame could make one: never.
bool is_page_download_address(std::string_view uri);

// A file name that stays in the folder it is put in: no path separators, no control
// characters, no leading dots; "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// The user's download folder: $XDG_DOWNLOAD_DIR when absolute, else `configured` (the
// desktop's user-dirs setting, may be null), else ~/Downloads.
Result<std::filesystem::path> download_dir_for(const EnvLookup& env, const char* configured);

// Creates an empty file for `name` in `dir` that did not exist before, trying
// "name", "name (1)", "name (2)", ... (before the extension), and answers its path. An
// existing file is never reused.
Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view name);

}  // namespace tavik::shell
