#pragma once
// The system's text for an errno value, with its number, e.g.
// "Permission denied (os error 13)".

#include <string>

namespace tavik {

std::string os_error_text(int error_number);

}  // namespace tavik
