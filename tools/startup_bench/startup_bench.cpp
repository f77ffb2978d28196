// Times whole processes from their start: the game until it says its launch picture is shown and
// until the splash screen stands, and a bare SDL window until its first frame is presented, in
// turn, several runs each; prints the minimum, median and maximum of each and the ratio of the
// medians.
//
//   startup_bench [--runs N] -- build/harvora --frames 60 --data-dir DIR
//   startup_bench --bare-window      (the baseline child: opens, clears, presents, says so, exits)
#include <SDL.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Runs each command as a child process with its stdout on a pipe and takes the time at which known
// marker lines arrive. main alternates the game with this same binary in its bare-window mode, and
// timeRun launches either one and reads until its output ends or the time limit passes. The times
// gather in one Figures per milestone, which sorts out the summary at the end. A marker that never
// arrives adds no value, so the three sets can differ in size.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Markers are matched as substrings of a line, so a prefix does no harm, but the wording must stay
// equal to what the child prints.
constexpr std::string_view kLaunchLine = "Start-up: the launch picture is shown";
constexpr std::string_view kSplashLine = "Scene: SplashScreen";
constexpr std::string_view kBareLine = "Bare window: first frame shown";
constexpr int kMaxRuns = 100;
constexpr double kGiveUpSeconds = 60;

int bareWindow() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 1136, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::uint32_t pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  // The pixel itself is unused: reading it back makes the renderer finish the queued drawing
  // before the line below is printed.
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  std::printf("%.*s\n", int(kBareLine.size()), kBareLine.data());
  // Stdout is a pipe here and so fully buffered; without the flush the line would leave only at
  // exit, and the window's teardown would count as start-up time.
  std::fflush(stdout);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// Seconds from the spawn to the arrival of each marker line (none when it never came).
std::vector<std::optional<double>> timeRun(const std::vector<std::string>& command,
                                           const std::vector<std::string_view>& markers) {
  // Same order as markers; a failed pipe or spawn returns it with all entries empty.
  std::vector<std::optional<double>> seen(markers.size());
  int out[2];
  if (pipe(out) != 0) return seen;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // Taken before the spawn, so the cost of creating the process is counted.
  const auto start = Clock::now();
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy of the write end. If this one stayed open, read would never report
  // the end of the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    std::fprintf(stderr, "startup_bench: cannot start %s\n", argv[0]);
    return seen;
  }
  std::string pending;
  char buffer[4096];
  while (true) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Checked on every pass, and poll waits at most 100 ms, so a silent child is stopped soon
    // after the limit. Markers already seen keep their times.
    if (elapsed > kGiveUpSeconds) {
      kill(child, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    // Taken once per read, before the parsing, so lines that arrive in one chunk share a time.
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    pending.append(buffer, std::size_t(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string_view line(pending.data(), end);
      for (std::size_t i = 0; i < markers.size(); ++i)
        if (!seen[i] && line.find(markers[i]) != std::string_view::npos) seen[i] = at;
      // An unfinished line stays in pending until a later read brings its newline.
      pending.erase(0, end + 1);
    }
  }
  close(out[0]);
  int status = 0;
  // Reaps the child, killed or not, before the next run starts.
  waitpid(child, &status, 0);
  return seen;
}

struct Figures {
  std::vector<double> values;
  double median() const {
    auto v = values;
    std::sort(v.begin(), v.end());
    // The upper middle for an even count: 10 runs give index 5, the sixth smallest; 3 runs give
    // index 1.
    return v.empty() ? 0 : v[v.size() / 2];
  }
  std::string line(std::string_view what) const {
    if (values.empty()) return fmt::format("{:<36} never seen", what);
    return fmt::format("{:<36} min {:6.3f} s  median {:6.3f} s  max {:6.3f} s  ({} runs)", what,
                       *std::min_element(values.begin(), values.end()), median(),
                       *std::max_element(values.begin(), values.end()), values.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--bare-window") return bareWindow();
  int runs = 10;
  std::vector<std::string> game;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--runs" && i + 1 < args.size()) {
      // Text that is no number becomes 0, which the range check below rejects.
      runs = std::atoi(std::string(args[++i]).c_str());
    } else if (args[i] == "--") {
      game.assign(args.begin() + long(i) + 1, args.end());
      break;
    } else {
      std::fprintf(stderr, "startup_bench: unknown argument %.*s\n", int(args[i].size()), args[i].data());
      return 2;
    }
  }
  if (game.empty() || runs < 1 || runs > kMaxRuns) {
    std::fprintf(stderr, "usage: startup_bench [--runs 1..%d] -- GAME ARGUMENTS...\n", kMaxRuns);
    return 2;
  }
  const std::vector<std::string> bare{argv[0], "--bare-window"};
  Figures launch, splash, baseline;
  for (int r = 0; r < runs; ++r) {
    // In turn, so both see the same moments of a noisy machine.
    const auto g = timeRun(game, {kLaunchLine, kSplashLine});
    if (g[0]) launch.values.push_back(*g[0]);
    if (g[1]) splash.values.push_back(*g[1]);
    const auto b = timeRun(bare, {kBareLine});
    if (b[0]) baseline.values.push_back(*b[0]);
  }
  std::puts(baseline.line("bare SDL window, first frame").c_str());
  std::puts(launch.line("game, launch picture shown").c_str());
  std::puts(splash.line("game, splash screen shown").c_str());
  // Both sets must hold values, as the median of an empty one is 0 and would be the divisor.
  if (!baseline.values.empty() && !launch.values.empty())
    std::printf("launch picture / bare window: %.2fx\n", launch.median() / baseline.median());
  // The baseline does not affect the exit code; one sighting of each game marker over all runs is
  // enough for 0.
  return launch.values.empty() || splash.values.empty() ? 1 : 0;
}
