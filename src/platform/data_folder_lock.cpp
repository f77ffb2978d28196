/*
 * Takes an flock on a file in the data folder and ties it to the lifetime of one object. The
 * descriptor carries the lock, so it has exactly one owner: moves hand it over, and closing it
 * lets go.
 */
#include "platform/data_folder_lock.h"

#include "platform/files.h"
#include "platform/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hv {

DataFolderLock DataFolderLock::take(const std::filesystem::path& folder) {
  std::error_code ec;
  // The error is not examined: if the folder is still missing, the open below fails and reports
  // it.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / fileName;
  // O_CLOEXEC keeps programs started by the game from inheriting the descriptor, which would hold
  // the lock after the game ends.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return {State::unavailable, -1,
            fmt::format("cannot lock the data folder {}: {}", folder.string(),
                        std::system_category().message(errno))};
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved because close() may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return {State::busy, -1,
              fmt::format("another Harvora is running on the data folder {}; this one does not start, so "
                          "the two cannot overwrite each other's saves",
                          folder.string())};
    }
    return {State::unavailable, -1,
            fmt::format("cannot lock the data folder {}: {}", folder.string(),
                        std::system_category().message(error))};
  }
  // Only under the lock: earlier, these could be another running game's unfinished saves.
  if (int removed = removeLeftoverTemporaries(folder); removed > 0)
    log::line("Removed {} unfinished temporary file(s) from {}", removed, folder.string());
  return {State::held, fd, {}};
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : state_(other.state_), fd_(other.fd_), message_(std::move(other.message_)) {
  other.fd_ = -1;
  other.state_ = State::unavailable;
}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor being kept.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = other.state_;
    fd_ = other.fd_;
    message_ = std::move(other.message_);
    other.fd_ = -1;
    other.state_ = State::unavailable;
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace hv
