// A whole area file, in a level folder read both as the game loads its catalogue and as the level
// checker reports on it.
#include <sstream>

#include "fuzz_support.h"
#include "levels/level_catalogue_loader.h"
#include "levels/level_report.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("catalogue");
  hv::fuzz::writeFile(dir / "area01.json", data, size);
  hv::log::Capture quiet;
  (void)hv::loadLevelCatalogue(dir);
  std::ostringstream report;
  (void)hv::runLevelCheck(dir, report);
  return 0;
}
