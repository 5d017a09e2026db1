// Generates the resolved permission table.
//   tavik_capability_gen <manifests.json> <capabilities-dir> <output.cpp>

#include <iostream>

#include "capability_resolver.h"
#include "common/tool_io.h"
#include "manifests.h"
#include "permission_table_writer.h"

namespace {

int generate(int argc, char** argv) {
  using namespace tavik::tools;
  if (argc != 4) {
    std::cerr << "usage: tavik_capability_gen <manifests.json> <capabilities-dir> <output.cpp>\n";
    return 2;
  }
  const auto manifests = read_manifests(argv[1]);
  const auto capabilities = read_capabilities(argv[2]);
  write_text(argv[3], write_permission_table_source(resolve_capabilities(manifests, capabilities)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tavik::tools::run_tool("tavik_capability_gen", generate, argc, argv); }
