/*
 * Formats an errno value as the system category's message followed by its number in parentheses.
 */
#include "util/os_error.h"

#include <system_error>

namespace tavik {

std::string os_error_text(int error_number) {
  return std::error_code(error_number, std::system_category()).message() + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace tavik
