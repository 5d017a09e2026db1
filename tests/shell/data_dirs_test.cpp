#include "platform/linux/shell/data_dirs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavik::shell {
namespace {

EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(AppDataDir, PrefersAnAbsoluteXdgDataHomeThenHome) {
  EXPECT_EQ(app_data_dir_for("com.tavik.desktop", env_of({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}))
                .value(),
            "/x/data/com.tavik.desktop");
  EXPECT_EQ(app_data_dir_for("com.tavik.desktop", env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}))
                .value(),
            "/h/.local/share/com.tavik.desktop");
  EXPECT_FALSE(app_data_dir_for("com.tavik.desktop", env_of({})).ok());
  EXPECT_FALSE(app_data_dir_for("../x", env_of({{"HOME", "/h"}})).ok());
}

}  // namespace
}  // namespace tavik::shell
