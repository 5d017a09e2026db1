// Generates the source of build_application_context() from the configuration directory.
//   tavik_context_gen <application.json> <package-info.json> <output.cpp>

#include <iostream>

#include "common/json_fields.h"
#include "common/png_file.h"
#include "common/tool_io.h"
#include "config_reader.h"
#include "context_writer.h"

namespace {

int generate(int argc, char** argv) {
  using namespace tavik::tools;
  if (argc != 4) {
    std::cerr << "usage: tavik_context_gen <application.json> <package-info.json> <output.cpp>\n";
    return 2;
  }
  const std::filesystem::path config_path = argv[1];
  const auto config = read_config(config_path);
  const auto package = read_package_info(argv[2]);
  // The version is read again as text because PackageInfo holds only the parsed value;
  // read_package_info has already required it, so at() finds it.
  const std::string package_version = read_json(argv[2]).at("version").get<std::string>();
  // The texts must match exactly, character for character.
  if (package_version != config.version)
    throw ToolError("the package version " + package_version + " and the configuration's version " +
                    config.version + " differ");

  const auto icon_path = default_icon_path(config, config_path.parent_path());
  // Decoding happens before the size check, so a file that is not a PNG fails inside
  // decode_png_rgba.
  const auto icon = decode_png_rgba(icon_path);
  if (icon.width != 32 || icon.height != 32)
    throw ToolError(icon_path.string() + ": the default window icon must be 32x32");

  write_text(argv[3], write_context_source(config, package, package_version, icon));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tavik::tools::run_tool("tavik_context_gen", generate, argc, argv); }
