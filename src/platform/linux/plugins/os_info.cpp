#include "platform/linux/plugins/os_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/plugins/plugin_args.h"

namespace tavik::plugins {
namespace {

std::string compiled_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "x86";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__powerpc64__)
  return "powerpc64";
#elif defined(__s390x__)
  return "s390x";
#elif defined(__loongarch64)
  return "loongarch64";
#else
  utsname info{};
  return uname(&info) == 0 ? info.machine : "unknown";
#endif
}

std::string unquote(std::string value) {
  // Strips one matching pair of quotes: "12" and '12' both give 12. A lone or mismatched quote is
  // kept as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

class OsPlugin final : public platform::Plugin {
 public:
  explicit OsPlugin(OsFacts facts) : facts_(std::move(facts)) {}
  std::string name() const override { return "os"; }
  void handle(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>&) override {
    answer(*request.responder, answer_os_command(command, facts_));
  }

 private:
  const OsFacts facts_;
};

}  // namespace

std::optional<std::string> locale_from_environment(const EnvLookup& env) {
  // The first non-empty variable wins, in this order. An unset or empty variable is skipped rather
  // than ending the search.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = env(name);
    if (!value || value->empty()) continue;
    std::string locale = *value;
    // Cuts at the first "." or "@" to drop the codeset and modifier, so "en_GB.UTF-8" keeps
    // "en_GB" and becomes "en-GB". With neither character present, npos keeps the whole string.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // A C or POSIX value in a higher-priority variable ends the search with nothing;
    // lower-priority variables are not consulted.
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    for (char& c : locale)
      if (c == '_') c = '-';
    return locale;
  }
  return std::nullopt;
}

std::optional<std::string> os_release_version(std::string_view os_release) {
  std::istringstream lines{std::string(os_release)};
  std::string line;
  while (std::getline(lines, line)) {
    constexpr std::string_view kKey = "VERSION_ID=";
    // rfind at position 0 is a prefix test, so an indented or commented-out key does not match. An
    // empty value is skipped, letting a later VERSION_ID line answer.
    if (line.rfind(kKey, 0) == 0) {
      std::string value = unquote(line.substr(kKey.size()));
      if (!value.empty()) return value;
    }
  }
  return std::nullopt;
}

OsFacts collect_os_facts() {
  OsFacts facts;
  facts.arch = compiled_arch();
  // The /etc file is read first. The second file is tried only when the first cannot be opened or
  // gives no VERSION_ID.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    if (auto version = os_release_version(text.str())) {
      facts.version = *version;
      break;
    }
  }
  // When neither file gives a version, the kernel release reported by uname is used instead.
  if (facts.version.empty()) {
    utsname info{};
    facts.version = uname(&info) == 0 ? info.release : "unknown";
  }
  facts.locale = locale_from_environment([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a null-terminated name, hence the string copy of the view.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
  return facts;
}

Result<Json> answer_os_command(std::string_view command, const OsFacts& facts) {
  // Apart from arch, version and locale, the answers are fixed values for this build.
  if (command == "platform") return Json("linux");
  if (command == "arch") return Json(facts.arch);
  if (command == "family") return Json("unix");
  if (command == "os_type") return Json("linux");
  if (command == "version") return Json(facts.version);
  if (command == "locale") return facts.locale ? Json(*facts.locale) : Json(nullptr);
  if (command == "exe_extension") return Json("");
  // The machine's name is not for the page: the permission table does not grant it.
  if (command == "hostname") return make_error("The host name is not available");
  // Unknown commands are answered with an error, not with null.
  return make_error("Command plugin:os|" + std::string(command) + " not found");
}

std::unique_ptr<platform::Plugin> make_os_plugin_instance(OsFacts facts) {
  return std::make_unique<OsPlugin>(std::move(facts));
}

}  // namespace tavik::plugins
