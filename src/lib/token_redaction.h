#pragma once
// Keeps tokens out of the lines the program prints: the page's console lines name the
// addresses it reaches, and the live services take the user's id token as a query value.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

inline constexpr std::string_view kRedacted = "[redacted]";

// Redacts a line that arrives in pieces: a `token=` name or its value may straddle the
// boundary between two pieces, so what a piece leaves unfinished is remembered for the
// next one. Every byte of a value is replaced, whichever piece it arrives in; a value
// shows as one kRedacted however many pieces it spans.
class TokenRedactor {
 public:
  // The next piece of the current line, with its token values replaced. `ends_line`: this
  // is the line's last piece, and the next piece starts a new line.
  std::string pass(std::string_view piece, bool ends_line);
  // As a line filter of the standard-error relay.
  std::string operator()(std::string_view piece, bool ends_line) { return pass(piece, ends_line); }

 private:
  // How much of "?token=" (any of '?', '&', '#' first) the text just before matches; the
  // whole of it means a value may start next.
  std::size_t matched_ = 0;
  bool in_value_ = false;
};

// `line` with the value of every `token` parameter of an address (after '?', '&' or '#')
// replaced by kRedacted.
std::string redact_token_values(std::string_view line);

}  // namespace tavik
