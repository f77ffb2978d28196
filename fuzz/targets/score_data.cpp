// "score_data.json" as the best-score table loads it.
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/score_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("score_data");
  // The folder outlives the call, so it is emptied first: a file that loading one input left there
  // cannot change how the next one loads.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  hv::fuzz::writeFile(dir / hv::ScoreTable::fileName, data, size);
  hv::log::Capture quiet;
  hv::Files files({.resourceDir = dir, .documentsDir = dir, .temporaryDir = dir / "tmp"});
  // No table is an accepted outcome for a broken file.
  if (auto table = hv::ScoreTable::load(files)) (void)table->level();
  return 0;
}
