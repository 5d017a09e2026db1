// Start-up time and memory of the program's first (auth) window against a bare GTK +
// WebKitGTK window that serves the same built page (tavik_bench_bare_window). Both run in
// turn on the current X display, each in fresh data, cache and config folders:
//   - start-up: from launch to the first frame in which the window shows the page (more
//     than 1% of its pixels differ from its corner pixel), polled with XGetImage;
//   - memory: the summed PSS (/proc/<pid>/smaps_rollup) of the process and every process
//     below it (web, network and sandbox processes), taken a fixed time after that frame.
// Prints each run, the medians and the two ratios (program / bare). A benchmark: it
// asserts nothing. Run it under scripts/with-test-env.sh, from a release build, with
//   --program build/release/src/tavik-desktop
//   --bare build/release/bench/startup/tavik_bench_bare_window
//   --dist build/release/dist

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The launched programs inherit this process's environment, except for the three XDG folders that
// measure() replaces.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string program;
  std::string bare;
  std::string dist;
  // Seven runs of each window by default; parse() raises any smaller --runs value to 5.
  int runs = 7;
  // The settle delay is the wait between the first drawn frame and the PSS reading.
  std::chrono::milliseconds settle{3000};
  // The timeout is how long a launch may take to draw its page before that run is skipped; no
  // option changes it.
  std::chrono::milliseconds timeout{30000};
};

struct Sample {
  double startup_ms = 0;
  double pss_kib = 0;
  int processes = 0;
};

// ---- processes ----

std::map<pid_t, pid_t> parent_of_every_process() {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only the numeric entries of /proc are processes; the others are skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process that exits between listing and reading leaves an unreadable stat file and is
    // skipped.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parents[std::stoi(name)] = parent;
  }
  return parents;
}

std::vector<pid_t> process_tree(pid_t root) {
  const auto parents = parent_of_every_process();
  std::vector<pid_t> tree{root};
  // Indexes are used rather than iterators because push_back can move the vector; each new child
  // is visited in turn, so the loop collects the whole tree breadth-first.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents)
      if (parent == tree[i]) tree.push_back(pid);
  }
  return tree;
}

std::optional<double> pss_kib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  double value = 0;
  std::string unit;
  // The first key that is exactly "Pss:" is taken (keys such as "Pss_Anon:" do not match), and its
  // value is in kB; every other line is skipped to its end.
  while (rollup >> key) {
    if (key == "Pss:") {
      rollup >> value >> unit;
      return value;
    }
    rollup.ignore(1 << 20, '\n');
  }
  // A process that has exited, or whose file cannot be read, gives no value and is not counted.
  return std::nullopt;
}

class Launched {
 public:
  Launched(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd) {
    // The pointer arrays refer to the caller's strings, which are still alive when the child calls
    // execve.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // its own process group, so the whole tree can be ended at once
      // execve does not search PATH and runs after this chdir, so a relative program path would
      // point to the wrong place; parse() makes every path absolute for this reason.
      if (chdir(cwd.c_str()) != 0) _exit(127);
      FILE* null = std::fopen("/dev/null", "w");
      if (null) {
        dup2(fileno(null), STDOUT_FILENO);
        dup2(fileno(null), STDERR_FILENO);
      }
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
  }
  Launched(const Launched&) = delete;
  Launched& operator=(const Launched&) = delete;
  ~Launched() { stop(); }

  pid_t pid() const { return pid_; }

  void stop() {
    if (pid_ <= 0) return;
    // After setsid the child's process group id is its pid, so the negative pid signals the child
    // and every process that stayed in its group.
    kill(-pid_, SIGTERM);
    // SIGTERM gets up to 100 × 20 ms = 2 s to end the child before the group is sent SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::this_thread::sleep_for(300ms);  // lets the web processes go before the next run
  }

 private:
  pid_t pid_ = -1;
};

// ---- the display ----

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// Windows come and go while they are looked at; a request about one that has gone is
// simply answered with nothing.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

class PageWatcher {
 public:
  // Without a display, ok() reports false and main() stops before any run.
  PageWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    // The error handler is process-wide and returns 0, so a failed request about a vanished window
    // does not end the benchmark.
    XSetErrorHandler(ignore_x_error);
    pid_atom_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
  }
  bool ok() const { return display_ != nullptr; }

  // Whether a mapped top-level window of `pid` shows a page.
  bool shows_page(pid_t pid) {
    Display* d = display_.get();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
    // The list from XQueryTree must be freed with XFree; when there are no children the pointer is
    // null and the deleter is not called.
    std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    for (unsigned int i = 0; i < count; ++i) {
      if (window_pid(children[i]) != pid) continue;
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      if (drawn(children[i], attributes.width, attributes.height)) return true;
    }
    return false;
  }

 private:
  std::optional<pid_t> window_pid(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_.get(), window, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) != Success || data == nullptr)
      return std::nullopt;
    std::optional<pid_t> pid;
    // Xlib returns format-32 property data as an array of long, which is why the value is read
    // through unsigned long.
    if (items == 1 && format == 32) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return pid;
  }

  bool drawn(Window window, int width, int height) {
    XImage* image = XGetImage(display_.get(), window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long corner = XGetPixel(image, 0, 0);
    long differing = 0;
    // Only every second pixel of every second row is checked, a quarter of all pixels.
    for (int y = 0; y < height; y += 2)
      for (int x = 0; x < width; x += 2)
        if (XGetPixel(image, x, y) != corner) ++differing;
    XDestroyImage(image);
    // Each sampled pixel stands for four, so this asks whether more than 1% of all pixels differ
    // from the corner; for 950 × 550 = 522,500 pixels, more than 1,306 sampled pixels must differ.
    return differing * 4 * 100 > static_cast<long>(width) * height;
  }

  std::unique_ptr<Display, DisplayCloser> display_;
  Atom pid_atom_ = 0;
};

// ---- one run ----

std::optional<Sample> measure(PageWatcher& screen, const std::vector<std::string>& argv, const Options& options) {
  // The folder name repeats on every run of this process, so it is removed first to clear the last
  // run's files.
  const fs::path scratch = fs::temp_directory_path() / ("tavik-startup-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  for (const char* sub : {"data", "cache", "config", "cwd"}) fs::create_directories(scratch / sub);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_CACHE_HOME=") ||
        entry.starts_with("XDG_CONFIG_HOME="))
      continue;
    env.push_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + (scratch / "data").string());
  env.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
  env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());

  std::optional<Sample> sample;
  {
    // The clock starts before the fork, so the start-up time includes launching the process.
    const auto started = Clock::now();
    // The launched tree is stopped when this inner scope ends, before the scratch folder below is
    // removed.
    Launched launched(argv, env, scratch / "cwd");
    while (Clock::now() - started < options.timeout) {
      if (screen.shows_page(launched.pid())) {
        Sample s;
        // The time is taken when the page is first seen, so a 5 ms poll and the XGetImage time can
        // add to it.
        s.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        std::this_thread::sleep_for(options.settle);
        // The tree is read after the settle delay, so processes started later are counted too.
        for (pid_t pid : process_tree(launched.pid())) {
          if (auto pss = pss_kib(pid)) {
            s.pss_kib += *pss;
            ++s.processes;
          }
        }
        sample = s;
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  fs::remove_all(scratch);
  return sample;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the two middle values, so {1, 2, 3, 4} gives 2.5; an empty list gives
  // 0.
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  // Arguments are read as key and value pairs; a last key without a value is not read.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--program") options.program = fs::absolute(value).string();
    else if (key == "--bare") options.bare = fs::absolute(value).string();
    else if (key == "--dist") options.dist = fs::absolute(value).string();
    else if (key == "--runs") options.runs = std::max(5, std::atoi(value.c_str()));
    else if (key == "--settle-ms") options.settle = std::chrono::milliseconds(std::atoi(value.c_str()));
    else return std::nullopt;
  }
  // All three paths are required; the other options keep their defaults.
  if (options.program.empty() || options.bare.empty() || options.dist.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s --program <tavik-desktop> --bare <tavik_bench_bare_window> --dist <dist folder> "
                 "[--runs N (at least 5)] [--settle-ms M]\n",
                 argv[0]);
    return 2;
  }
  PageWatcher screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "no X display (run under scripts/with-test-env.sh)\n");
    return 2;
  }
  const std::vector<std::string> program{options->program};
  // The bare window is given the page folder as its one argument, while the program gets no
  // arguments.
  const std::vector<std::string> bare{options->bare, options->dist};

  std::vector<double> program_ms, program_pss, bare_ms, bare_pss;
  std::printf("run  which     start-up ms   PSS MiB  processes\n");
  for (int run = 0; run < options->runs; ++run) {
    // Alternate which goes first, so neither always meets a warm file cache.
    for (int turn = 0; turn < 2; ++turn) {
      // Run 0 starts with the program, run 1 with the bare window, and so on.
      const bool is_program = (run + turn) % 2 == 0;
      const auto sample = measure(screen, is_program ? program : bare, *options);
      const char* which = is_program ? "program" : "bare";
      if (!sample) {
        std::printf("%3d  %-8s  no page drawn within %lld ms\n", run + 1, which,
                    static_cast<long long>(options->timeout.count()));
        // A run that drew no page is reported and left out of the medians.
        continue;
      }
      std::printf("%3d  %-8s  %11.1f  %8.1f  %9d\n", run + 1, which, sample->startup_ms, sample->pss_kib / 1024,
                  sample->processes);
      (is_program ? program_ms : bare_ms).push_back(sample->startup_ms);
      (is_program ? program_pss : bare_pss).push_back(sample->pss_kib);
    }
  }
  // Both medians need at least one run of each kind, or the ratios below would divide by zero.
  if (program_ms.empty() || bare_ms.empty()) {
    std::printf("not enough runs drew the page\n");
    return 1;
  }
  const double p_ms = median(program_ms), b_ms = median(bare_ms);
  const double p_pss = median(program_pss), b_pss = median(bare_pss);
  std::printf("\nmedians over %zu program and %zu bare runs (PSS %lld ms after the first drawn frame)\n",
              program_ms.size(), bare_ms.size(), static_cast<long long>(options->settle.count()));
  std::printf("  program: start-up %.1f ms, PSS %.1f MiB\n", p_ms, p_pss / 1024);
  std::printf("  bare:    start-up %.1f ms, PSS %.1f MiB\n", b_ms, b_pss / 1024);
  std::printf("start-up ratio (program / bare): %.3f\n", p_ms / b_ms);
  std::printf("PSS ratio (program / bare):      %.3f\n", p_pss / b_pss);
  return 0;
}
