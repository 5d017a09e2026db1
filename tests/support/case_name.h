#pragma once
// Names for the rows of parameterised tests that carry no name of their own but a text
// (an address, a file name): the row's text, made fit for a test name.

#include <cctype>
#include <string>
#include <string_view>

namespace tavik::testing {

// `text` with each character a test name cannot hold replaced by '_'.
inline std::string identifier_text(std::string_view text) {
  std::string name(text);
  for (char& c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

}  // namespace tavik::testing
