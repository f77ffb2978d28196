// One level record as an area file holds it: read, parsed and checked like the catalogue's.
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "levels/level_parser.h"
#include "levels/level_validator.h"
#include "platform/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = hv::readJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.value) return 0;
  std::vector<hv::LevelError> errors;
  hv::ParsedLevel level = hv::parseLevelDefinition(*parsed.value, "area01.json", 1, errors);
  hv::validateLevel(level, "area01.json", errors);
  for (const auto& e : errors) (void)e.text();
  return 0;
}
