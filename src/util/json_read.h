#pragma once
// Reading JSON text that comes from disk or from the page. The library's parser keeps any
// depth, but copying, comparing or printing a value recurses once per level, so a file or
// request of a few hundred kilobytes of brackets would end the process on a stack overflow.
// Every such text goes through here and is refused beyond a fixed nesting depth.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"
#include "util/result.h"

namespace tavik {

// Arrays and objects may nest this deep; the records the program keeps use three levels.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Where `text` first opens an array or object deeper than `max_depth`, described as the
// reader describes a fault ("parse error at line 1, column 129: ..."); nothing when it
// stays within. Brackets inside strings do not count.
std::optional<std::string> json_depth_fault(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Parses one JSON document of at most kMaxJsonDepth levels. The error is the reader's
// description of the fault, without the library's exception tag. `callback` is the
// library's parser callback (it may stop a parse by throwing).
Result<Json> read_json(std::string_view text, const Json::parser_callback_t& callback = nullptr);

}  // namespace tavik
