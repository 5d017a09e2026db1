#pragma once
// Whole lines on the process's standard streams. Each line goes out in one write so that
// lines from concurrent tasks never interleave mid-line.

#include <string_view>

namespace tavik {

void print_stdout_line(std::string_view line);
void print_stderr_line(std::string_view line);

}  // namespace tavik
