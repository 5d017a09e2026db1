#include "audio/speech/console.h"

#include <iostream>
#include <string>

namespace tavik::audio {

namespace {

void write_line(std::ostream& stream, std::string_view line) {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole.push_back('\n');
  stream.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  stream.flush();
}

}  // namespace

void StandardConsole::out(std::string_view line) { write_line(std::cout, line); }
void StandardConsole::err(std::string_view line) { write_line(std::cerr, line); }

}  // namespace tavik::audio
