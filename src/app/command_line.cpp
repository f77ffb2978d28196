/*
 * Turns the arguments after the program's name into a CommandLine: something to run, the help
 * text, or a refusal with its reason. The work goes in two passes. The first splits the arguments
 * into option names and raw text against the option table, refusing unknown, repeated or
 * incomplete options. The second converts the texts, then checks which options may stand together
 * and fills the settings of a game, a replay or an autoplay. Helpers report a failure through an
 * empty optional and a message, and the first problem found ends the reading.
 */
#include "app/command_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/version.h"
#include "platform/device.h"

namespace hv {
namespace {

// The top of the --seed range, and also the bound that the seed of the last autoplay run has to
// stay within.
constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();

// Splitting the arguments only asks whether an option is a Flag; the other kinds both take one
// value, kept as text. Converting that text, and checking its range, is left to parseCommandLine.
enum class Kind { Flag, Number, Text };

// One row of the table that drives both the reading and the help. The views point at string
// literals, so a row stays valid for the whole run. A flag has an empty `value`, and `help` may
// hold line breaks.
struct OptionInfo {
  std::string_view name;
  Kind kind;
  std::string_view value;  // the value's name in the help
  std::string_view help;
};

// The options in the order the help lists them.
constexpr OptionInfo kOptions[] = {
    {"--level", Kind::Number, "N",
     "Open level N; one beyond the player's next level is practice (nothing saved)"},
    {"--device", Kind::Text, "NAME", "Device profile to run as (default desktop; the names are below)"},
    {"--data-dir", Kind::Text, "DIR",
     "Folder of the save files (default: $XDG_DATA_HOME/harvora, else ~/.local/share/harvora)"},
    {"--res", Kind::Text, "DIR", "Resource folder (default: the build's res/)"},
    {"--no-sound", Kind::Flag, "", "Run without sound"},
    {"--demo", Kind::Flag, "", "Show the runtime demo scene instead of the game"},
    {"--headless", Kind::Flag, "", "Run without a window"},
    {"--frames", Kind::Number, "N", "Stop after N frames"},
    {"--screenshot", Kind::Text, "PNG", "Write the last frame to this PNG file"},
    {"--autoplay", Kind::Flag, "",
     "Play --level headless with the greedy autoplayer, one JSON line a run;\n"
     "its saves are its own: a temporary folder, or --data-dir naming an empty folder"},
    {"--runs", Kind::Number, "K", "Autoplay runs (default 1)"},
    {"--seed", Kind::Number, "S", "Seed of the first autoplay run; run r uses S + r (default 1)"},
    {"--boosters", Kind::Flag, "",
     "Autoplay with one of each booster the level offers, each used on the target that clears\n"
     "the most of the objective"},
    {"--record", Kind::Text, "DIR", "Write each autoplay run's replay into DIR"},
    {"--input", Kind::Text, "WAY",
     "How autoplay makes its chains: drag (default), tap (tap-to-chain) or keys (the keyboard)"},
    {"--replay", Kind::Text, "FILE",
     "Play a recorded attempt back (a window: space pauses, 1, 4, 0 play at 1x, 4x, fastest;\n"
     "with --headless: one JSON line of the result); the game keeps its last 20 in replays/"},
    {"--help", Kind::Flag, "", "Show this help (also -h)"},
};

// Matches the full name exactly, so "--lev" does not stand for "--level". The pointer leads into
// the static table and is null when no option has that name.
const OptionInfo* findOption(std::string_view name) {
  for (const OptionInfo& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// Filled by a reader that fails; the message means something only when that reader returned an
// empty optional.
struct Refusal {
  std::string message;
};

// A whole decimal number of [min, max]; everything else is refused with the option's name.
template <typename T>
std::optional<T> readNumber(std::string_view option, std::string_view text, T min, T max, Refusal& refusal) {
  // The sign is set aside before the digits are checked, so "-5" is reported as out of range
  // rather than as not being a number.
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                        [](char c) { return c >= '0' && c <= '9'; });
  if (!allDigits) {
    // Picks the wording: "12x" or "1.5" is not a whole decimal number, while "x12", "-" or an
    // empty text is not a number at all.
    const bool startsLikeANumber = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
    refusal.message = startsLikeANumber
                          ? fmt::format("{}: \"{}\" is not a whole decimal number", option, text)
                          : fmt::format("{}: \"{}\" is not a number", option, text);
    return std::nullopt;
  }
  auto outOfRange = [&] {
    refusal.message = fmt::format("{}: {} is out of range ({} to {})", option, text, min, max);
    return std::nullopt;
  };
  // With a range from 0, as --seed has, "-0" reads as 0; with a range from 1, as --level has, it
  // is out of range. A minus before other digits is refused in both.
  if (negative) {
    // Only zero itself may carry a minus sign and still be in range of a range that starts at 0.
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; }) && min <= T(0))
      return T(0);
    return outOfRange();
  }
  // Reads into the widest unsigned type first, so a number too big for T is caught by the
  // comparison below instead of being cut short by a cast. The text is known to be all digits
  // here, so from_chars can fail only on overflow, as with 18446744073709551616.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return outOfRange();
  // Comparing as unsigned relies on `min` and `max` not being negative, which holds for the ranges
  // used here (they start at 0 or 1). A negative `min` would turn into a huge number and refuse
  // nearly everything.
  if (value < std::uint64_t(min) || value > std::uint64_t(max)) return outOfRange();
  return T(value);
}

// The known names joined with ", " for the refusal of an unknown device.
std::string deviceNames() {
  std::string names;
  for (const auto& name : deviceProfileNames()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// The options of one command line and their values, before they are checked together.
struct Given {
  // Names as the table spells them, so "-h" is kept as "--help". An option with a value is listed
  // here as well as in `values`, whose texts still point into the caller's arguments.
  std::vector<std::string_view> names;
  std::vector<std::pair<std::string_view, std::string_view>> values;

  bool has(std::string_view name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
  // Empty when the option was not given, which differs from a given but empty text, as in
  // "--res=".
  std::optional<std::string_view> value(std::string_view name) const {
    for (const auto& [option, text] : values)
      if (option == name) return text;
    return std::nullopt;
  }
};

// Builds a fresh CommandLine, so a refusal carries none of the settings read before it.
CommandLine refused(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::Refused;
  line.message = std::move(message);
  return line;
}

// Splits the arguments into options and values; refuses what no option is.
std::optional<Given> readArguments(std::span<const std::string_view> arguments, Refusal& refusal) {
  // Names are looked up as they come, but no value is judged here: "--level abc" passes this step
  // and is refused later.
  Given given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == "-h") argument = "--help";
    std::optional<std::string_view> inlineValue;
    if (argument.starts_with("--")) {
      // Only the first "=" splits, so "--data-dir=a=b" gives the value "a=b". The name is cut down
      // before the lookup, which needs it without its value.
      if (const auto equals = argument.find('='); equals != std::string_view::npos) {
        inlineValue = argument.substr(equals + 1);
        argument = argument.substr(0, equals);
      }
    }
    const OptionInfo* option = findOption(argument);
    if (!option) {
      // A leading dash suggests a mistyped option, anything else a stray word, so the two get
      // different messages.
      refusal.message = argument.starts_with("-")
                            ? fmt::format("unknown option \"{}\" (see --help)", argument)
                            : fmt::format("unexpected argument \"{}\" (see --help)", argument);
      return std::nullopt;
    }
    // Checked on the table's name, so "-h --help" and "--level 3 --level=4" both count as repeats.
    // No later value quietly replaces an earlier one.
    if (given.has(option->name)) {
      refusal.message = fmt::format("{} is given twice", option->name);
      return std::nullopt;
    }
    given.names.push_back(option->name);
    if (option->kind == Kind::Flag) {
      if (inlineValue) {
        refusal.message = fmt::format("{} takes no value", option->name);
        return std::nullopt;
      }
      continue;
    }
    if (!inlineValue) {
      // A following argument that starts with "--" is taken as the next option: "--level --demo"
      // says that --level needs a value. A single dash is let through, so "--frames -5" reaches
      // the number check and its clearer message. A text that itself starts with "--" can be given
      // after "=".
      if (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--")) {
        refusal.message = fmt::format("{} needs a value ({})", option->name, option->value);
        return std::nullopt;
      }
      // Steps past the value, so the loop does not read it again as an option.
      inlineValue = arguments[++i];
    }
    given.values.emplace_back(option->name, *inlineValue);
  }
  return given;
}

}  // namespace

// The option list comes from the same table the reader uses, so a new row shows up here by itself;
// the usage lines at the top are written by hand and need their own change.
std::string commandLineHelp() {
  std::string text =
      "Harvora, a casual puzzle game\n\n"
      "Usage: harvora [options]\n"
      "       harvora --autoplay --level N [--runs K] [--seed S] [--boosters] [--data-dir DIR] [--res "
      "DIR]\n"
      "                          [--record DIR] [--input drag|tap|keys]\n"
      "       harvora --replay FILE [--headless [--screenshot PNG]] [--no-sound] [--res DIR]\n\n"
      "Options:\n";
  for (const OptionInfo& option : kOptions) {
    const std::string left =
        option.value.empty() ? std::string(option.name) : fmt::format("{} {}", option.name, option.value);
    // A help text of several lines keeps them under each other.
    std::string help(option.help);
    // The 20 spaces match the two leading spaces plus the 18-wide left column of the format below;
    // change them together. Searching on from `at + 1` moves past the break just handled.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, 20, ' ');
    text += fmt::format("  {:<18}{}\n", left, help);
  }
  text += "\nDevices (--device NAME: content width x height):\n";
  for (const auto& name : deviceProfileNames()) {
    // The profile is used without a null check because the name comes from the list of profile
    // names itself.
    const ContentArea area = contentAreaFor(*deviceProfile(name));
    text += fmt::format("  {:<18}{}x{}\n", name, area.width, area.height);
  }
  // The limits are filled in from the constants the checks use, so the help cannot disagree with
  // them.
  text += fmt::format(
      "\nNumbers are whole decimal numbers: --level 1 to {}, --frames 1 to {}, --runs 1 to {},\n"
      "--seed 0 to {}.\n"
      "\n--config FILE names the file of outside-service settings (default:\n"
      "$XDG_CONFIG_HOME/harvora/config.json, else ~/.config/harvora/config.json); without one the\n"
      "game plays offline. Exit status: 2 a refused command line, 3 progress left unsaved, 4 another\n"
      "Harvora plays on the same data folder.\n",
      kMaxLevel, kMaxFrames, kMaxRuns, kMaxSeed);
  return text;
}

// Values are converted before combinations are checked, so a bad number is reported ahead of a
// clash between options. The texts kept in the result are copied into strings and paths.
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  Refusal refusal;
  const std::optional<Given> read = readArguments(arguments, refusal);
  if (!read) return refused(refusal.message);
  const Given& given = *read;
  // Help wins over bad values and clashes but not over arguments that could not be split: "--help
  // --level abc" shows the help, while "--help --nothing" is refused.
  if (given.has("--help")) {
    CommandLine line;
    line.action = CommandLine::Action::Help;
    line.message = commandLineHelp();
    return line;
  }

  CommandLine line;
  AppOptions& app = line.app;
  app.headless = given.has("--headless");
  app.demo = given.has("--demo");
  app.sound = !given.has("--no-sound");
  // Each folder or file option names something: an empty one would silently mean the default.
  for (std::string_view option :
       {"--data-dir", "--res", "--screenshot", "--device", "--record", "--replay", "--input"}) {
    // These are the options of kind Text; an empty number, as in "--level=", is refused by
    // readNumber instead.
    if (auto text = given.value(option); text && text->empty())
      return refused(fmt::format("{} is empty", option));
  }
  if (auto text = given.value("--data-dir")) app.dataDir = std::string(*text);
  if (auto text = given.value("--res")) app.resourceDir = std::string(*text);
  if (auto text = given.value("--screenshot")) app.screenshot = std::string(*text);
  if (auto text = given.value("--device")) {
    // An unknown profile would make the AppContext constructor throw, so it is turned into a
    // refusal here, with the known names.
    if (!deviceProfile(*text))
      return refused(fmt::format("unknown device \"{}\" (known: {})", *text, deviceNames()));
    app.device = std::string(*text);
  }
  if (auto text = given.value("--level")) {
    auto level = readNumber<int>("--level", *text, 1, kMaxLevel, refusal);
    if (!level) return refused(refusal.message);
    app.level = *level;
  }
  if (auto text = given.value("--frames")) {
    auto frames = readNumber<long long>("--frames", *text, 1, kMaxFrames, refusal);
    if (!frames) return refused(refusal.message);
    app.frames = *frames;
  }
  int runs = 1;
  // Read even without --autoplay, so a bad number is named first; that the option belongs to
  // autoplay is checked further down.
  if (auto text = given.value("--runs")) {
    auto read = readNumber<int>("--runs", *text, 1, kMaxRuns, refusal);
    if (!read) return refused(refusal.message);
    runs = *read;
  }
  std::optional<std::uint64_t> seed;
  if (auto text = given.value("--seed")) {
    seed = readNumber<std::uint64_t>("--seed", *text, 0, kMaxSeed, refusal);
    if (!seed) return refused(refusal.message);
  }

  if (app.demo && app.level) return refused("--demo and --level cannot go together");
  // Comes before the autoplay checks, so --replay together with --autoplay is refused from the
  // replay's side.
  if (auto file = given.value("--replay")) {
    // A replay brings its own level, seed and device, and plays in a folder of its own.
    for (std::string_view option : {"--autoplay", "--level", "--demo", "--device", "--data-dir", "--frames",
                                    "--runs", "--seed", "--record", "--input"})
      if (given.has(option)) return refused(fmt::format("--replay does not take {}", option));
    if (given.has("--screenshot") && !app.headless)
      return refused("--replay takes --screenshot with --headless only");
    line.action = CommandLine::Action::Replay;
    line.replay = {.file = std::string(*file),
                   .headless = app.headless,
                   .resourceDir = app.resourceDir,
                   .sound = app.sound,
                   .screenshot = app.screenshot};
    return line;
  }
  // From here to the return is an ordinary game, which is the action a new CommandLine starts
  // with. A headless game runs silent whether or not --no-sound was given.
  if (!given.has("--autoplay")) {
    for (std::string_view option : {"--runs", "--seed", "--boosters", "--record", "--input"})
      if (given.has(option)) return refused(fmt::format("{} is for --autoplay only", option));
    if (app.headless) app.sound = false;
    return line;
  }

  for (std::string_view option : {"--demo", "--frames", "--screenshot", "--device"})
    if (given.has(option)) return refused(fmt::format("--autoplay does not take {}", option));
  if (!app.level) return refused("--autoplay needs --level N");
  // Run r plays with seed S + r: the last run's seed must still be a seed.
  if (seed && kMaxSeed - *seed < std::uint64_t(runs - 1))
    return refused(
        fmt::format("--seed {} with --runs {} goes past the largest seed ({})", *seed, runs, kMaxSeed));
  line.action = CommandLine::Action::Autoplay;
  line.autoplay.level = *app.level;
  line.autoplay.runs = runs;
  line.autoplay.seed = seed;
  line.autoplay.boosters = given.has("--boosters");
  // Set only when given, so without the option the default of AutoplayOptions stays in place.
  if (!app.dataDir.empty()) line.autoplay.dataDir = app.dataDir;
  // Autoplay is pointed at the "levels" folder inside the resource folder, not at the resource
  // folder itself.
  if (!app.resourceDir.empty()) line.autoplay.levelsDir = app.resourceDir / "levels";
  if (auto dir = given.value("--record")) line.autoplay.recordDir = std::string(*dir);
  if (auto way = given.value("--input")) {
    const auto input = autoplayInputNamed(*way);
    if (!input) return refused(fmt::format("--input is \"{}\", not drag, tap or keys", *way));
    line.autoplay.input = *input;
  }
  line.autoplay.version = appVersionText();
  return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  // Starts at 1 to skip the program's name. The views point into `argv`, which has to stay alive
  // for the length of the call; no arguments at all means an ordinary game.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return parseCommandLine(arguments);
}

}  // namespace hv
