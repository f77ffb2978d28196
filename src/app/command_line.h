#pragma once
// The command line of `harvora`, read without starting anything: what to run, or why not.
//
//   auto line = parseCommandLine({"--level", "7"});   // the arguments after the program's name
//   if (line.action == CommandLine::Action::Refused) { print line.message; exit 2; }
//
// Numbers are decimal digits only and must lie in their option's range; every refusal names the
// option and what was wrong in one short line.
#include <span>
#include <string>
#include <string_view>

#include "app/app_options.h"
#include "app/replay_runner.h"
#include "autoplay/autoplayer.h"

namespace hv {

struct CommandLine {
  enum class Action { Play, Autoplay, Replay, Help, Refused };
  Action action = Action::Play;
  AppOptions app;            // for Play
  AutoplayOptions autoplay;  // for Autoplay
  ReplayOptions replay;      // for Replay
  std::string message;       // Help: the help text; Refused: what was wrong
};

// Never throws and touches no file, window or sound.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);
CommandLine parseCommandLine(int argc, const char* const* argv);

// Every option, the device names with their content sizes, and the defaults.
std::string commandLineHelp();

// The largest numbers the options take.
inline constexpr long long kMaxFrames = 1'000'000'000;
inline constexpr int kMaxLevel = 100'000;
inline constexpr int kMaxRuns = 1'000'000;

}  // namespace hv
