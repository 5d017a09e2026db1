// Writes the Windows resources of the executable into one directory.
//   tavik_winres_gen <application.json> <package-info.json> <icons-dir> <output-dir>
// Output: resources.rc, icon.ico (PNG entries 32, 16, 24, 48, 64, 256), app.manifest.

#include <iostream>

#include "common/tool_io.h"
#include "context/semver.h"
#include "ico_file.h"
#include "resource_script.h"

namespace {

int generate(int argc, char** argv) {
  using namespace tavik::tools;
  if (argc != 5) {
    std::cerr << "usage: tavik_winres_gen <application.json> <package-info.json> <icons-dir> <output-dir>\n";
    return 2;
  }
  // Both files are parsed as raw JSON rather than through read_config, so only the three fields
  // used below are checked.
  const tavik::Json config = read_json(argv[1]);
  const tavik::Json package = read_json(argv[2]);
  const std::filesystem::path icons = argv[3];
  const std::filesystem::path out_dir = argv[4];

  VersionStrings strings;
  try {
    // at() throws when a key is missing and get<std::string>() throws on a non-string; both become
    // a ToolError prefixed "configuration:", even for the package file.
    strings.product = config.at("product_name").get<std::string>();
    strings.company = company_from_identifier(config.at("identifier").get<std::string>());
    strings.version_text = package.at("version").get<std::string>();
  } catch (const tavik::Json::exception& e) {
    throw ToolError(std::string("configuration: ") + e.what());
  }
  strings.description = strings.product;
  auto version = tavik::context::parse_semver(strings.version_text);
  // A failed parse throws with the parser's own message.
  if (!version) throw ToolError(version.error());
  strings.version = *version;

  std::vector<std::filesystem::path> pngs;
  // This order puts 32 px first in the icon file, and build_png_ico keeps it; each name must exist
  // in icons-dir, or reading throws.
  for (const char* name : {"32x32.png", "16x16.png", "24x24.png", "48x48.png", "64x64.png", "256x256.png"})
    pngs.push_back(icons / name);

  const ResourceNames files{"icon.ico", "app.manifest"};
  // The icon is written first, so a failure in a later step leaves the files already written in
  // out_dir.
  write_bytes(out_dir / files.icon_file, build_png_ico(pngs));
  write_text(out_dir / files.manifest_file, write_application_manifest());
  write_text(out_dir / "resources.rc", write_resource_script(strings, files));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tavik::tools::run_tool("tavik_winres_gen", generate, argc, argv); }
