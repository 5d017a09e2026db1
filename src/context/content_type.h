#pragma once
// The content type that the page server answers for a file, chosen by its extension.

#include <string>
#include <string_view>

namespace tavik::context {

// "text/javascript" for "/assets/index.js"; "application/octet-stream" when unknown.
std::string content_type_for(std::string_view path);

}  // namespace tavik::context
