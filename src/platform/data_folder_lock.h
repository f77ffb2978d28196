#pragma once
// One game at a time on a data folder: an advisory lock (flock) on "harvora.lock" in it, held
// for the whole run and let go by the system however the process ends.
//
//   DataFolderLock lock = DataFolderLock::take(dataDir);
//   if (lock.state() == DataFolderLock::State::busy) { log::line("{}", lock.message()); return 4; }
#include <filesystem>
#include <string>

namespace hv {

class DataFolderLock {
 public:
  enum class State {
    held,         // ours until this object goes
    busy,         // another process holds it: another Harvora plays on these files
    unavailable,  // the lock file cannot be made (the folder is not writable): saves will say so
  };
  static constexpr const char* fileName = "harvora.lock";

  // Creates the folder if needed. Once held, what saves killed half-way left there is removed.
  static DataFolderLock take(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  State state() const { return state_; }
  bool held() const { return state_ == State::held; }
  // What a busy or unavailable lock means, naming the folder.
  const std::string& message() const { return message_; }

 private:
  DataFolderLock(State state, int fd, std::string message)
      : state_(state), fd_(fd), message_(std::move(message)) {}
  State state_;
  int fd_;
  std::string message_;
};

}  // namespace hv
