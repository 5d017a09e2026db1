#pragma once
// The resource script (.rc) and the application manifest.

#include <string>

#include "context/application_context.h"

namespace tavik::tools {

struct ResourceNames {
  std::string icon_file;      // referenced by the script, relative to its directory
  std::string manifest_file;
};

struct VersionStrings {
  std::string company;       // "tavik"
  std::string description;   // "tavik-desktop"
  std::string product;       // "tavik-desktop"
  std::string version_text;  // "0.1.0"
  context::SemVer version;
};

// Company name: the publisher is not configured, so the identifier's second part.
std::string company_from_identifier(const std::string& identifier);

std::string write_resource_script(const VersionStrings& strings, const ResourceNames& files);
std::string write_application_manifest();

}  // namespace tavik::tools
