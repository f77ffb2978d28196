// "sandbox_store.json", the desktop store's open transactions, as the store reads it when the
// game starts, handing each to the listener.
#include "platform/services/sandbox_store.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("sandbox_store");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  hv::fuzz::writeFile(dir / hv::SandboxStore::fileName, data, size);
  hv::log::Capture quiet;
  hv::Files files({.resourceDir = dir, .documentsDir = dir, .temporaryDir = dir / "tmp"});
  hv::SandboxStore store({.products = {{"g.pack1", "$0.99"}}, .files = &files});
  store.start([&store](const hv::StoreTransaction& t) { store.finishTransaction(t); });
  if (!store.openTransactions().empty()) __builtin_trap();  // every one was finished
  return 0;
}
