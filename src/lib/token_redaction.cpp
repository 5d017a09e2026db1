#include "lib/token_redaction.h"

namespace tavik {
namespace {

constexpr std::string_view kName = "token=";
constexpr std::string_view kParameterStarts = "?&#";
// A parameter start, then the name.
constexpr std::size_t kFullMatch = 1 + kName.size();

// Where a parameter's value ends: at the next parameter, the fragment, or anything that
// cannot be part of an address (a quote, a bracket, white space).
bool ends_value(char c) {
  return static_cast<unsigned char>(c) <= ' ' || std::string_view("&#'\"<>`").find(c) != std::string_view::npos;
}

bool starts_parameter(char c) { return kParameterStarts.find(c) != std::string_view::npos; }

}  // namespace

// One byte at a time, so that no state but the match so far and whether a value is open
// has to cross from one piece to the next.
std::string TokenRedactor::pass(std::string_view piece, bool ends_line) {
  std::string out;
  out.reserve(piece.size());
  for (const char c : piece) {
    if (in_value_) {
      if (!ends_value(c)) continue;
      in_value_ = false;
    } else if (matched_ == kFullMatch && !ends_value(c)) {
      // The first byte of a value: an empty value is left as written.
      out.append(kRedacted);
      in_value_ = true;
      matched_ = 0;
      continue;
    }
    out.push_back(c);
    if (matched_ >= 1 && matched_ < kFullMatch && c == kName[matched_ - 1]) ++matched_;
    else matched_ = starts_parameter(c) ? 1 : 0;
  }
  if (ends_line) *this = TokenRedactor();
  return out;
}

std::string redact_token_values(std::string_view line) { return TokenRedactor().pass(line, true); }

}  // namespace tavik
