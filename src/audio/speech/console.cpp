/*
 * Sends each line to the util console writers for standard output and error.
 */
#include "audio/speech/console.h"

#include "util/console.h"

namespace tavik::audio {

void StandardConsole::out(std::string_view line) { print_stdout_line(line); }
void StandardConsole::err(std::string_view line) { print_stderr_line(line); }

}  // namespace tavik::audio
