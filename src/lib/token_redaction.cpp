#include "lib/token_redaction.h"

namespace tavik {
namespace {

constexpr std::string_view kName = "token=";

// Where a parameter's value ends: at the next parameter, the fragment, or anything that
// cannot be part of an address (a quote, a bracket, white space).
bool ends_value(char c) {
  return static_cast<unsigned char>(c) <= ' ' || std::string_view("&#'\"<>`").find(c) != std::string_view::npos;
}

}  // namespace

std::string redact_token_values(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t copied = 0;
  for (auto at = line.find(kName); at != std::string_view::npos; at = line.find(kName, at + 1)) {
    if (at == 0 || std::string_view("?&#").find(line[at - 1]) == std::string_view::npos) continue;
    const auto value = at + kName.size();
    auto end = value;
    while (end < line.size() && !ends_value(line[end])) ++end;
    if (end == value) continue;
    out.append(line.substr(copied, value - copied)).append(kRedacted);
    copied = end;
    at = end - 1;
  }
  out.append(line.substr(copied));
  return out;
}

}  // namespace tavik
