/*
 * Checks the window entries in the built application context: their order, lookup by exact label,
 * and every field of both entries, each turned into text and compared against an expected table.
 * The fixture builds the context once and every test reads that same instance without changing it.
 * field_of maps a field name to the text of that field's value through the show overloads. This
 * lets one table cover booleans, numbers, strings and unset optionals.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "context/application_context.h"

namespace tavik::context {
namespace {

class WindowEntriesTest : public ::testing::Test {
 protected:
  // Function-local static: the context is built on the first call and reused by every test in the
  // process, and the const reference keeps tests from changing it.
  static const ApplicationContext& context() {
    static const ApplicationContext built = build_application_context();
    return built;
  }
};

TEST_F(WindowEntriesTest, DeclaresMainThenAuth) {
  const auto& windows = context().config.app.windows;
  // ASSERT rather than EXPECT, because the index reads below would go out of range on a shorter
  // vector.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].label, "main");
  EXPECT_EQ(windows[1].label, "auth");
}

TEST_F(WindowEntriesTest, LooksUpAuthAndMainByLabel) {
  const WindowConfiguration* auth = context().window("auth");
  // ASSERT ends the test before a null pointer could be dereferenced on the next lines.
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->width, 950.0);
  EXPECT_EQ(auth->height, 550.0);
  EXPECT_FALSE(auth->resizable);
  EXPECT_EQ(auth->url, "/auth/step1");

  const WindowConfiguration* main = context().window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->width, 1200.0);
  EXPECT_EQ(main->height, 750.0);
  EXPECT_TRUE(main->resizable);
  EXPECT_EQ(main->url, "index.html");
}

TEST_F(WindowEntriesTest, OtherLabelsFindNothing) {
  // Lookup needs the exact label, so a case change, a trailing space, the empty string and a
  // wildcard all miss; the streamed text names the failing label.
  for (const char* label : {"", "Main", "AUTH", "main ", "settings", "*"})
    EXPECT_EQ(context().window(label), nullptr) << "label \"" << label << "\"";
}

// Every field of both entries; anything not declared in the configuration keeps the
// shell default, so a dropped key shows up here.
struct FieldCase {
  const char* field;
  std::string main;
  std::string auth;
};

std::string show(bool v) { return v ? "true" : "false"; }
// Numbers are truncated to whole values, so 1200.0 prints as 1200 and a fractional width would
// lose its fraction here.
std::string show(double v) { return std::to_string(static_cast<long long>(v)); }
std::string show(const std::string& v) { return '"' + v + '"'; }
// An empty optional prints as unset, which lets the table tell a missing key apart from false or
// an empty string.
std::string show(const std::optional<std::string>& v) { return v ? show(*v) : "unset"; }
std::string show(const std::optional<bool>& v) { return v ? show(*v) : "unset"; }

std::string field_of(const WindowConfiguration& w, const std::string& field) {
// Each use compares the requested name with the stringized member name and returns that member's
// text. A field left out of the list falls through to the sentinel below and fails its comparison.
#define TAVIK_FIELD(name) \
  if (field == #name) return show(w.name);
  TAVIK_FIELD(label) TAVIK_FIELD(create) TAVIK_FIELD(url) TAVIK_FIELD(dragDropEnabled) TAVIK_FIELD(center)
  TAVIK_FIELD(width) TAVIK_FIELD(height) TAVIK_FIELD(resizable) TAVIK_FIELD(maximizable) TAVIK_FIELD(minimizable)
  TAVIK_FIELD(closable) TAVIK_FIELD(title) TAVIK_FIELD(fullscreen) TAVIK_FIELD(focus) TAVIK_FIELD(focusable)
  TAVIK_FIELD(transparent) TAVIK_FIELD(maximized) TAVIK_FIELD(visible) TAVIK_FIELD(decorations)
  TAVIK_FIELD(alwaysOnBottom) TAVIK_FIELD(alwaysOnTop) TAVIK_FIELD(visibleOnAllWorkspaces)
  TAVIK_FIELD(contentProtected) TAVIK_FIELD(skipTaskbar) TAVIK_FIELD(theme) TAVIK_FIELD(titleBarStyle)
  TAVIK_FIELD(shadow) TAVIK_FIELD(incognito) TAVIK_FIELD(zoomHotkeysEnabled) TAVIK_FIELD(useHttpsScheme)
  TAVIK_FIELD(devtools)
#undef TAVIK_FIELD
  return "<no such field>";
}

TEST_F(WindowEntriesTest, EveryFieldOfBothEntries) {
  const FieldCase cases[] = {
      {"label", "\"main\"", "\"auth\""},
      {"create", "false", "false"},
      {"url", "\"index.html\"", "\"/auth/step1\""},
      // The page's file fields take drops through their own drop events.
      {"dragDropEnabled", "false", "false"},
      {"center", "false", "false"},
      {"width", "1200", "950"},
      {"height", "750", "550"},
      {"resizable", "true", "false"},
      {"maximizable", "true", "true"},
      {"minimizable", "true", "true"},
      {"closable", "true", "true"},
      {"title", "\"Tavik AI\"", "\"Tavik AI\""},
      {"fullscreen", "false", "false"},
      {"focus", "true", "true"},
      {"focusable", "true", "true"},
      {"transparent", "true", "true"},
      {"maximized", "false", "false"},
      {"visible", "true", "true"},
      {"decorations", "false", "false"},
      {"alwaysOnBottom", "false", "false"},
      {"alwaysOnTop", "false", "false"},
      {"visibleOnAllWorkspaces", "false", "false"},
      {"contentProtected", "false", "false"},
      {"skipTaskbar", "false", "false"},
      {"theme", "unset", "unset"},
      {"titleBarStyle", "\"Transparent\"", "\"Transparent\""},
      {"shadow", "false", "false"},
      {"incognito", "false", "false"},
      {"zoomHotkeysEnabled", "false", "false"},
      {"useHttpsScheme", "false", "false"},
      {"devtools", "true", "unset"},
  };
  const auto* main = context().window("main");
  const auto* auth = context().window("auth");
  // Both pointers are checked before the loop dereferences either one.
  ASSERT_TRUE(main && auth);
  for (const auto& c : cases) {
    // The streamed prefix names the entry and field, so a failure points at one cell of the table.
    EXPECT_EQ(field_of(*main, c.field), c.main) << "main." << c.field;
    EXPECT_EQ(field_of(*auth, c.field), c.auth) << "auth." << c.field;
  }
}

}  // namespace
}  // namespace tavik::context
