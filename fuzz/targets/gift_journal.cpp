// "gift_journal.json", the gifts collected but not yet granted, as the gift service reads it at
// each load of the gifts.
#include "fuzz_support.h"
#include "online/gift_service.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("gift_journal");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  hv::fuzz::writeFile(dir / hv::GiftService::journalFileName, data, size);
  hv::log::Capture quiet;
  hv::Files files({.resourceDir = dir, .documentsDir = dir, .temporaryDir = dir / "tmp"});
  hv::Net net;
  hv::ParseClient parse(net);  // never set up: every request is refused
  hv::GiftService gifts(
      {.parse = parse, .files = files, .userID = [] { return std::optional<std::string>(); }});
  const auto ids = gifts.journalIds();
  if (ids.size() > hv::GiftService::kJournalKept) __builtin_trap();
  for (const auto& id : ids)
    if (id.empty() || id.size() > 64) __builtin_trap();
  return 0;
}
