#pragma once
// One JSON type for the whole core: insertion-ordered, because key order is part of
// what the page and the files see (settings, transcription messages, screen captures).

#include <nlohmann/json.hpp>

namespace tavik {
using Json = nlohmann::ordered_json;
}
