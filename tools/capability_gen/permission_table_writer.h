#pragma once
// Emits the resolved permission table as constant arrays (context/permission_table.h).

#include <string>

#include "capability_resolver.h"

namespace tavik::tools {

std::string write_permission_table_source(const ResolvedTable& table);

}  // namespace tavik::tools
