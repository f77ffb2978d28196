// harvora_sfx: renders every sound of the recipe file into the resource directory and writes
// audio.index.json, which maps the game's logical names ("audio/pop.mp3") to the files made.
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "recipe_reader.h"
#include "renderer.h"
#include "sound_file.h"

namespace {

// Full scale, 1.0, gives 0 dB and 0.5 gives about -6.0. Zero has no finite logarithm, so silence
// is shown as -120.
double decibels(float level) {
  return level > 0.0f ? 20.0 * std::log10(level) : -120.0;
}

// A JSON string literal; quotes and backslashes are escaped (names and paths hold no control characters).
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

constexpr const char* kUsage =
    "usage: harvora_sfx --recipes <recipes.json> --out <resource dir> [--only <logical name>] [--quiet]\n"
    "Renders Harvora's sound effects and music and writes <resource dir>/audio.index.json.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string recipesPath;
  std::string outDir;
  std::string only;
  bool quiet = false;
  // An option with a value consumes the next argument by stepping i again. When nothing follows
  // it, hasValue is false and it drops through to the error branch.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--recipes" && hasValue) {
      recipesPath = argv[++i];
    } else if (arg == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (arg == "--only" && hasValue) {
      only = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      fmt::print(stderr, "harvora_sfx: unknown or incomplete option \"{}\"\n{}", arg, kUsage);
      return 2;
    }
  }
  if (recipesPath.empty() || outDir.empty()) {
    fmt::print(stderr, "{}", kUsage);
    return 2;
  }

  namespace fs = std::filesystem;
  const auto started = std::chrono::steady_clock::now();
  hv::sfx::RecipeFile recipes;
  try {
    recipes = hv::sfx::readRecipes(recipesPath);
  } catch (const hv::sfx::RecipeError& e) {
    fmt::print(stderr, "harvora_sfx: {}\n", e.what());
    return 1;
  }
  const fs::path indexPath = fs::path(outDir) / "audio.index.json";
  std::error_code ignored;
  // A full run drops the old index before rendering, so a run that fails later does not leave it
  // beside changed sounds. A run with --only keeps it, because that run writes no new one.
  if (only.empty()) fs::remove(indexPath, ignored);

  // Sounds are independent, so each renders and writes on a thread of its own.
  struct Made {
    std::string name;
    std::string relative;
    std::string error;
    double seconds = 0.0;
    float peak = 0.0f;
    float rms = 0.0f;
  };
  // The jobs share this renderer and the recipes by reference. Both are declared before the
  // futures, whose destructors wait for their threads, so leaving main early cannot leave a job
  // with dangling references.
  const hv::sfx::Renderer renderer(recipes);
  std::vector<std::future<Made>> jobs;
  for (const auto& recipe : recipes.sounds) {
    if (!only.empty() && recipe.name != only) continue;
    jobs.push_back(std::async(std::launch::async, [&renderer, &recipes, &recipe, &outDir] {
      Made made;
      made.name = recipe.name;
      // The logical name stays the index key while the file takes its real format: "audio/pop"
      // with "wav" becomes "audio/pop.wav" even if the name is "audio/pop.mp3".
      made.relative = recipe.file + "." + recipe.format;
      const fs::path path = fs::path(outDir) / made.relative;
      std::error_code error;
      fs::create_directories(path.parent_path(), error);
      const hv::sfx::StereoBuffer sound = renderer.render(recipe);
      made.error = hv::sfx::writeSoundFile(path.string(), recipe.format, sound, recipe.stereo,
                                           static_cast<int>(recipes.sampleRate));
      made.seconds = static_cast<double>(sound.frames()) / recipes.sampleRate;
      made.peak = sound.peak();
      made.rms = sound.rms();
      return made;
    }));
  }
  // Sorted by name, so the order does not depend on the recipe file; if two sounds share a name,
  // the later recipe wins.
  std::map<std::string, std::string> index;
  bool failed = false;
  // Results are taken in recipe order, whichever thread ends first. A failed sound is reported and
  // skipped, so one run shows the errors of the others too.
  for (auto& job : jobs) {
    const Made made = job.get();
    if (!made.error.empty()) {
      fmt::print(stderr, "harvora_sfx: {}\n", made.error);
      failed = true;
      continue;
    }
    index[made.name] = made.relative;
    if (!quiet) {
      fmt::print("{:<36} {:<30} {:6.2f} s  peak {:6.1f} dBFS  rms {:6.1f} dBFS\n", made.name, made.relative,
                 made.seconds, decibels(made.peak), decibels(made.rms));
    }
  }
  if (failed) return 1;
  if (!only.empty()) {
    if (index.empty()) {
      fmt::print(stderr, "harvora_sfx: {}: no sound \"{}\"\n", recipesPath, only);
      return 1;
    }
    return 0;
  }

  const fs::path temporary = indexPath.string() + ".tmp";
  {
    std::ofstream out(temporary);
    out << "{\n  \"files\": {";
    // The first entry gets only a newline and later ones a comma as well, so there is no trailing
    // comma, and an empty index is still valid JSON.
    const char* separator = "\n";
    for (const auto& [name, file] : index) {
      out << separator << "    " << quoted(name) << ": " << quoted(file);
      separator = ",\n";
    }
    out << "\n  }\n}\n";
    if (!out) {
      fmt::print(stderr, "harvora_sfx: {}: cannot write\n", temporary.string());
      return 1;
    }
  }
  // The end of the block above has closed the stream by now. Writing beside the index and renaming
  // keeps a half-written file from ever standing under the final name.
  fs::rename(temporary, indexPath);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  fmt::print("harvora_sfx: {} sounds in {} ms -> {}\n", index.size(), ms, indexPath.string());
  return 0;
}
