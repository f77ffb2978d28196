#include "platform/files.h"

#include <nlohmann/json.hpp>

#include "platform/json_reader.h"
#include "platform/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace hv {
namespace fs = std::filesystem;

namespace {

std::string errnoText(int error) {
  return std::system_category().message(error);
}

fs::path defaultTemporaryDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // Per user, so a folder left by another account on a shared machine never blocks us.
  return base / ("harvora-" + std::to_string(::getuid()));
}

void createDirectory(const fs::path& dir, std::string_view role) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) log::line("Cannot create the {} directory {}: {}", role, dir.string(), ec.message());
}

bool writeAll(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// A rename is only durable once the directory entry itself has reached the disk.
void syncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `text` to a new file "PATH.tmp.XXXXXX" of its own (so writers never share one), flushed
// to disk. Empty and `temporary` set on success; on failure the reason, and nothing left behind.
std::string writeTemporary(const fs::path& path, std::string_view text, fs::path& temporary) {
  std::string pattern = path.string() + ".tmp.XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return errnoText(errno);
  ::fchmod(fd, 0644);
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(pattern.c_str());
    return errnoText(error);
  }
  temporary = pattern;
  return {};
}

std::string randomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[entropy() % (sizeof(kLetters) - 1)];
  return suffix;
}

// Keeps the current `path` (whose text is `text`) under a unique name beside the backup: a hard
// link, or a written copy where links are not possible. Empty and `held` set on success.
std::string holdPreviousVersion(const fs::path& path, std::string_view text, fs::path& held) {
  const fs::path backup = Files::backupName(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string unique = backup.string() + ".tmp." + randomSuffix();
    if (::link(path.c_str(), unique.c_str()) == 0) {
      held = unique;
      return {};
    }
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return {};  // another writer has just replaced it; its own save keeps one
    return writeTemporary(backup, text, held);
  }
  return "no free temporary name";
}

// The text when `path` holds sound JSON that passes `check`; otherwise nullopt and why.
std::optional<nlohmann::json> parseSaveFile(const SmallFile& file, const Files::ShapeCheck& check,
                                            std::string& problem) {
  if (file.state == SmallFile::State::tooLarge) {
    problem = fmt::format("is larger than {} bytes", Files::maxSaveFileBytes);
    return std::nullopt;
  }
  JsonRead parsed = readJson(file.text);
  if (!parsed.value) {
    problem = "is " + parsed.error;
    return std::nullopt;
  }
  if (check) {
    if (std::string shape = check(*parsed.value); !shape.empty()) {
      problem = "is " + shape;
      return std::nullopt;
    }
  }
  return std::move(parsed.value);
}

// Writes a save file's text: temporary file flushed to disk, the sound version it replaces kept
// as NAME.bak, rename, directory flushed. Empty on success, else why it failed (the old file
// stays). Touches nothing but the disk, so any thread may run it; what is worth logging goes to
// `notes`, for the owner's thread to log.
std::string writeSaveFile(const fs::path& path, const std::string& text, std::vector<std::string>& notes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);

  fs::path temporary;
  if (std::string error = writeTemporary(path, text, temporary); !error.empty()) return error;

  // The version about to be replaced becomes the backup once the new one is in place, and only
  // a sound one: a broken file never pushes out the last good version.
  fs::path previous;
  const SmallFile current = readSmallFile(path, Files::maxSaveFileBytes);
  if (current.state == SmallFile::State::read && readJson(current.text).value) {
    if (std::string error = holdPreviousVersion(path, current.text, previous); !error.empty())
      notes.push_back(fmt::format("Could not keep the previous version of {}: {}", path.string(), error));
  }

  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!previous.empty()) ::unlink(previous.c_str());
    return errnoText(error);
  }
  if (!previous.empty() && ::rename(previous.c_str(), Files::backupName(path).c_str()) != 0) {
    notes.push_back(fmt::format("Could not keep the previous version of {} as {}: {}", path.string(),
                                Files::backupName(path).string(), errnoText(errno)));
    ::unlink(previous.c_str());
  }
  syncDirectory(path.parent_path());
  return {};
}

}  // namespace

// One worker thread writing queued saves in order; results wait for the owner's thread.
struct Files::Writer {
  struct Job {
    std::string name;
    fs::path path;
    std::string text;
  };
  struct Done {
    std::string name;
    std::string error;
    std::vector<std::string> notes;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  std::vector<Done> done;
  bool writing = false, stopping = false;
  std::string writingName;  // while `writing`
  std::thread thread{[this] { run(); }};

  ~Writer() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.join();
  }

  void add(Job job) {
    {
      std::lock_guard lock(mutex);
      auto same = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return j.name == job.name; });
      if (same != queue.end()) {
        same->text = std::move(job.text);
      } else {
        queue.push_back(std::move(job));
      }
    }
    changed.notify_all();
  }

  // `wait`: until nothing is queued or being written (of `name` only, when one is given).
  std::vector<Done> take(bool wait, std::string_view name = {}) {
    std::unique_lock lock(mutex);
    if (wait && name.empty()) changed.wait(lock, [this] { return queue.empty() && !writing; });
    if (wait && !name.empty()) {
      changed.wait(lock, [&] {
        return (!writing || writingName != name) &&
               std::none_of(queue.begin(), queue.end(), [&](const Job& j) { return j.name == name; });
      });
    }
    std::vector<Done> finished;
    finished.swap(done);
    return finished;
  }

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and everything asked for is written
      Job job = std::move(queue.front());
      queue.pop_front();
      writing = true;
      writingName = job.name;
      lock.unlock();
      std::vector<std::string> notes;
      std::string error = writeSaveFile(job.path, job.text, notes);
      lock.lock();
      writing = false;
      done.push_back({std::move(job.name), std::move(error), std::move(notes)});
      changed.notify_all();
    }
  }
};

SmallFile readSmallFile(const fs::path& path, std::size_t maxBytes) {
  SmallFile file;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return file;
    file.state = SmallFile::State::unreadable;
    file.error = errnoText(errno);
    return file;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file.state = SmallFile::State::unreadable;
    file.error = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    ::close(fd);
    return file;
  }
  file.state = SmallFile::State::read;
  char buffer[8192];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      file.state = SmallFile::State::unreadable;
      file.error = errnoText(errno);
      file.text.clear();
      break;
    }
    if (got == 0) break;
    if (file.text.size() + static_cast<std::size_t>(got) > maxBytes) {
      file.state = SmallFile::State::tooLarge;
      file.text.clear();
      break;
    }
    file.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return file;
}

std::string writeFileAtomically(const fs::path& path, std::string_view text) {
  fs::path temporary;
  if (std::string error = writeTemporary(path, text, temporary); !error.empty()) return error;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return errnoText(error);
  }
  syncDirectory(path.parent_path());
  return {};
}

int removeLeftoverTemporaries(const fs::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const auto at = name.rfind(".tmp");
    const bool plain = at != std::string::npos && at + 4 == name.size();
    const bool unique = at != std::string::npos && at + 11 == name.size() && name[at + 4] == '.';
    std::error_code typeError;
    if ((plain || unique) && at > 0 && entry.is_regular_file(typeError) && fs::remove(entry.path(), ec)) {
      ++removed;
    }
  }
  return removed;
}

Files::Files(Options options)
    : resourceDir_(std::move(options.resourceDir)),
      documentsDir_(options.documentsDir.empty() ? defaultDocumentsDir() : std::move(options.documentsDir)),
      temporaryDir_(options.temporaryDir.empty() ? defaultTemporaryDir() : std::move(options.temporaryDir)) {
  createDirectory(documentsDir_, "documents");
  createDirectory(temporaryDir_, "temporary");
}

Files::~Files() {
  // Waits for the queued saves; a failure is only logged now, as its listener may be gone.
  listener_ = nullptr;
  collectSaves(true);
}
Files::Files(Files&&) noexcept = default;
Files& Files::operator=(Files&&) noexcept = default;

fs::path Files::documentsDirFrom(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) {
    return fs::path(xdgDataHome) / "harvora";
  }
  if (home && *home) return fs::path(home) / ".local" / "share" / "harvora";
  return fs::path(".local") / "share" / "harvora";
}

fs::path Files::defaultDocumentsDir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
  }
  return documentsDirFrom(std::getenv("XDG_DATA_HOME"), home);
}

bool Files::exists(std::string_view name) const {
  std::error_code ec;
  return fs::exists(documentsPath(name), ec);
}

fs::path Files::freeAsideName(const fs::path& file) {
  fs::path candidate = file;
  candidate += ".corrupt";
  std::error_code ec;
  for (int n = 1; fs::exists(candidate, ec); ++n) {
    candidate = file;
    candidate += ".corrupt." + std::to_string(n);
  }
  return candidate;
}

fs::path Files::backupName(const fs::path& file) {
  fs::path backup = file;
  backup += ".bak";
  return backup;
}

void Files::report(SaveProblem problem) const {
  if (listener_) {
    listener_(problem);
  } else {
    pending_.push_back(std::move(problem));
  }
}

void Files::setProblemListener(std::function<void(const SaveProblem&)> listener) {
  listener_ = std::move(listener);
  if (!listener_) return;
  std::vector<SaveProblem> found;
  found.swap(pending_);
  for (const SaveProblem& problem : found) listener_(problem);
}

bool Files::failed(std::string_view name, const std::string& reason) const {
  log::line("Cannot save {}: {}", documentsPath(name).string(), reason);
  unsaved_[std::string(name)] = reason;
  report({.file = std::string(name), .reason = reason, .unreadable = false});
  return false;
}

LoadResult Files::read(std::string_view name, const ShapeCheck& check) const {
  collectSaves(true, name);
  const fs::path path = documentsPath(name);
  const fs::path backup = backupName(path);
  LoadResult result;
  const SmallFile main = readSmallFile(path, maxSaveFileBytes);
  bool mainBroken = false;
  std::string broken;

  if (main.state == SmallFile::State::unreadable) {
    // Not broken, only out of reach: it may hold everything, so it is left exactly as it is.
    result.unreadable = true;
    if (unreadable_.insert(std::string(name)).second) {
      log::line("Cannot read save file {}: {}; it is left as it is and nothing is saved to it in this run",
                path.string(), main.error);
      report({.file = std::string(name), .reason = main.error, .unreadable = true});
    }
  } else if (main.state != SmallFile::State::missing) {
    std::string problem;
    if (auto value = parseSaveFile(main, check, problem)) {
      result.value = std::move(value);
      result.source = LoadSource::file;
      return result;
    }
    mainBroken = true;
    result.broken = true;
    const fs::path aside = freeAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    // Said in one line together with what became of the previous version, below.
    broken = ec ? fmt::format("Save file {} {}; it could not be kept aside ({}), and stays in place",
                              path.string(), problem, ec.message())
                : fmt::format("Save file {} {}; kept as {}", path.string(), problem, aside.string());
  }
  const auto say = [&](const std::string& outcome) {
    log::line("{}", broken.empty() ? fmt::format("Save file {}: {}", path.string(), outcome)
                                   : fmt::format("{}; {}", broken, outcome));
  };

  const SmallFile previous = readSmallFile(backup, maxSaveFileBytes);
  if (previous.state == SmallFile::State::missing) {
    if (mainBroken) say("there is no previous version to load");
    return result;
  }
  std::string problem = "cannot be read (" + previous.error + ")";
  std::optional<nlohmann::json> value;
  if (previous.state != SmallFile::State::unreadable) value = parseSaveFile(previous, check, problem);
  if (!value) {
    say(fmt::format("its previous version {} {} and is not used", backup.string(), problem));
    return result;
  }
  result.value = std::move(value);
  result.source = LoadSource::backup;
  if (result.unreadable) {
    say(fmt::format("using its previous version {} for this run", backup.string()));
    return result;
  }
  say(fmt::format("using its previous version {}", backup.string()));
  // Written back at once, so every later reader finds the file where it belongs.
  save(name, *result.value);
  return result;
}

bool Files::save(std::string_view name, const nlohmann::json& value) const {
  collectSaves(true, name);
  const fs::path path = documentsPath(name);
  if (unreadable_.contains(name)) {
    const std::string reason = "it could not be read, so it is left as it is";
    log::line("Not saving {}: {}", path.string(), reason);
    unsaved_[std::string(name)] = reason;
    return false;
  }
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& error) {
    return failed(name, error.what());
  }
  std::vector<std::string> notes;
  const std::string error = writeSaveFile(path, text, notes);
  for (const std::string& note : notes) log::line("{}", note);
  if (!error.empty()) return failed(name, error);
  unsaved_.erase(std::string(name));
  return true;
}

void Files::saveInBackground(std::string_view name, const nlohmann::json& value) const {
  collectSaves();
  const fs::path path = documentsPath(name);
  if (unreadable_.contains(name)) {
    const std::string reason = "it could not be read, so it is left as it is";
    log::line("Not saving {}: {}", path.string(), reason);
    unsaved_[std::string(name)] = reason;
    return;
  }
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& error) {
    failed(name, error.what());
    return;
  }
  // Unsaved until the worker says otherwise: a question asked meanwhile waits for it anyway.
  if (!writer_) writer_ = std::make_unique<Writer>();
  writer_->add({std::string(name), path, std::move(text)});
}

void Files::collectSaves(bool wait) const {
  collectSaves(wait, {});
}

void Files::collectSaves(bool wait, std::string_view name) const {
  if (!writer_) return;
  for (Writer::Done& d : writer_->take(wait, name)) {
    for (const std::string& note : d.notes) log::line("{}", note);
    if (d.error.empty()) {
      unsaved_.erase(d.name);
    } else {
      failed(d.name, d.error);
    }
  }
}

std::optional<fs::path> Files::keepAside(std::string_view name) const {
  const fs::path path = documentsPath(name);
  const fs::path aside = freeAsideName(path);
  std::error_code ec;
  fs::copy_file(path, aside, fs::copy_options::none, ec);
  if (ec) {
    log::line("Cannot keep a copy of {} as {}: {}", path.string(), aside.string(), ec.message());
    return std::nullopt;
  }
  return aside;
}

}  // namespace hv
