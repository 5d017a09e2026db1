#pragma once
// The shell's own logger: one line per message on standard output,
// "[date][time][target][LEVEL] message". The program may install another.

#include <memory>

#include "platform/shell.h"

namespace tavik::shell {

std::shared_ptr<platform::Logger> make_console_logger();

}  // namespace tavik::shell
