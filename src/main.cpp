// Process entry: command-line arguments are not read.
#include "lib/run.h"

int main() { return tavik::run(); }
