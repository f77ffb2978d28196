/*
 * Counts draws by frame name and scale step in memory, and writes the counts as one JSON object on
 * destruction. An unset or empty variable leaves the folder empty, which turns off both recording
 * and writing.
 */
#include "platform/sdl/frame_scale_log.h"

#include <unistd.h>

#include <fmt/format.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace hv {

FrameScaleLog::FrameScaleLog() {
  if (const char* folder = std::getenv("HARVORA_FRAME_SCALES"); folder && *folder) folder_ = folder;
}

FrameScaleLog::~FrameScaleLog() {
  if (folder_.empty() || draws_.empty()) return;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, steps] : draws_) {
    auto& counts = out[name] = nlohmann::json::object();
    // Step 50 becomes the key "0.50".
    for (const auto& [step, count] : steps) counts[fmt::format("{:.2f}", step / 100.0)] = count;
  }
  const auto file = std::filesystem::path(folder_) / ("frame_scales." + std::to_string(getpid()) + ".json");
  std::ofstream stream(file);
  stream << out.dump(1) << "\n";
  if (!stream) log::line("Cannot write the frame scales to {}", file.string());
}

void FrameScaleLog::note(std::string_view frame, float scale) {
  // Written as a negation so that NaN is turned away along with zero and negative scales.
  if (folder_.empty() || !(scale > 0)) return;
  // Searching by view means a string is built only for a frame's first draw.
  auto it = draws_.find(frame);
  if (it == draws_.end()) it = draws_.emplace(std::string(frame), std::map<int, long long>{}).first;
  // A hair over a step (float error on a scale of exactly 0.5) stays in that step.
  ++it->second[int(std::ceil(scale * 100 - 1e-2f))];
}

}  // namespace hv
