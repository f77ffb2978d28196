#pragma once
// The game's three directories and its JSON save files.
//
//   Files files({.resourceDir = "res", .documentsDir = dataDir});
//   files.save("player_data.json", record);       // atomic: old file or new file, never half
//   auto record = files.load("player_data.json");  // nullopt when missing or broken
//
// Every save keeps the version it replaces as "NAME.bak" (only once the new one is safely
// written), and a broken NAME is moved aside as "NAME.corrupt[.N]" and "NAME.bak" read instead,
// so a damaged file costs at most its last change. A NAME that exists but cannot be read is not
// broken: it is never written in this run, and saves of it fail.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// A save file the player's progress did not reach, or could not be read from.
struct SaveProblem {
  std::string file;         // the save file's name ("player_data.json")
  std::string reason;       // in plain words ("No space left on device")
  bool unreadable = false;  // true: the file could not be read, so nothing is written to it
};

// Where a loaded value came from.
enum class LoadSource {
  none,    // no value: missing, broken without a sound previous version, or unreadable
  file,    // NAME itself
  backup,  // NAME.bak, because NAME was missing, broken or unreadable
};

struct LoadResult {
  std::optional<nlohmann::json> value;
  LoadSource source = LoadSource::none;
  bool unreadable = false;  // NAME exists but could not be read; it is left as it is
  bool broken = false;      // NAME was broken and has been moved aside
};

class Files {
 public:
  struct Options {
    std::filesystem::path resourceDir{};   // the build's res/ folder; read only
    std::filesystem::path documentsDir{};  // empty: the XDG data home, see defaultDocumentsDir()
    std::filesystem::path temporaryDir{};  // empty: a per-user folder under the system temp dir
  };

  // Save files larger than this are taken as broken rather than read.
  static constexpr std::size_t maxSaveFileBytes = 4u << 20;

  // Empty when the value has the shape the caller keeps in the file, else what is wrong.
  using ShapeCheck = std::function<std::string(const nlohmann::json&)>;

  explicit Files(Options options);
  ~Files();
  Files(Files&&) noexcept;
  Files& operator=(Files&&) noexcept;

  const std::filesystem::path& documentsDir() const { return documentsDir_; }
  const std::filesystem::path& temporaryDir() const { return temporaryDir_; }
  const std::filesystem::path& resourceDir() const { return resourceDir_; }

  std::filesystem::path documentsPath(std::string_view name) const { return documentsDir_ / name; }
  std::filesystem::path temporaryPath(std::string_view name) const { return temporaryDir_ / name; }
  std::filesystem::path resourcePath(std::string_view name) const { return resourceDir_ / name; }

  bool exists(std::string_view name) const;

  // Reads a JSON save file of the documents directory through readJson. A file that is not JSON
  // or fails `check` is broken: logged, moved aside, and its previous version read instead (and
  // written back as NAME). A missing NAME with a sound NAME.bak gives the backup too.
  LoadResult read(std::string_view name, const ShapeCheck& check = {}) const;
  std::optional<nlohmann::json> load(std::string_view name, const ShapeCheck& check = {}) const {
    return read(name, check).value;
  }

  // Writes through a temporary file of its own in the same directory, flushed to disk, then
  // renamed over NAME; the version replaced becomes NAME.bak. Returns false (and logs why, with
  // the path) when anything fails; the old file then stays, and the failure is a SaveProblem.
  bool save(std::string_view name, const nlohmann::json& value) const;

  // As save() (the same temporary file, flush to disk and rename), but written by a worker
  // thread, so the caller's frame does not wait for the disk. A save of the same file still
  // waiting replaces the one queued. A later save() or read() of the file, and any question about
  // unsaved files, waits for it first, so writes and reads keep their order; a failure is reported as
  // save()'s are, by collectSaves() or the next of those calls. Files waits for it when it goes.
  void saveInBackground(std::string_view name, const nlohmann::json& value) const;
  // Reports the background saves finished so far (the app calls it once a frame); `wait`: waits
  // until none is left.
  void collectSaves(bool wait = false) const;

  // Copies a documents file to a free "NAME.corrupt[.N]" name and leaves the original in place,
  // for callers that found a JSON file with unsound fields and will save a repaired one.
  std::optional<std::filesystem::path> keepAside(std::string_view name) const;

  // Every failed save and every unreadable save file goes to `listener`, those found before it
  // was set included, in order.
  void setProblemListener(std::function<void(const SaveProblem&)> listener);
  // Files whose last save failed (name -> reason): what the player would lose at exit.
  const std::map<std::string, std::string, std::less<>>& unsavedFiles() const {
    collectSaves(true);
    return unsaved_;
  }
  bool hasUnsavedChanges() const { return !unsavedFiles().empty(); }

  // $XDG_DATA_HOME/harvora when that is an absolute path, otherwise $HOME/.local/share/harvora.
  static std::filesystem::path defaultDocumentsDir();
  static std::filesystem::path documentsDirFrom(const char* xdgDataHome, const char* home);

  // The first of NAME.corrupt, NAME.corrupt.1, NAME.corrupt.2, ... that does not exist.
  static std::filesystem::path freeAsideName(const std::filesystem::path& file);
  // The previous good version of a save file: NAME.bak.
  static std::filesystem::path backupName(const std::filesystem::path& file);

 private:
  void report(SaveProblem problem) const;
  // As collectSaves; waits for the saves of `name` only (all of them when empty).
  void collectSaves(bool wait, std::string_view name) const;
  bool failed(std::string_view name, const std::string& reason) const;

  std::filesystem::path resourceDir_;
  std::filesystem::path documentsDir_;
  std::filesystem::path temporaryDir_;
  // What loads and saves find out about the files governs later saves; loading and saving stay
  // const to their callers, as reading and writing a file are.
  mutable std::set<std::string, std::less<>> unreadable_;
  mutable std::map<std::string, std::string, std::less<>> unsaved_;
  mutable std::vector<SaveProblem> pending_;
  std::function<void(const SaveProblem&)> listener_;
  struct Writer;
  mutable std::unique_ptr<Writer> writer_;  // started by the first saveInBackground
};

// Writes `text` to `path` through a unique temporary file in the same directory (fsync, rename,
// directory fsync). Empty on success, else the reason; no temporary file is left behind.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// A whole small file as read from disk.
struct SmallFile {
  enum class State { read, missing, unreadable, tooLarge };
  State state = State::missing;
  std::string text;   // when read
  std::string error;  // when unreadable: why, in plain words
};
// Reads at most `maxBytes`; a path through a non-directory counts as missing.
SmallFile readSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

// Removes what saves killed half-way leave: "*.tmp" and "*.tmp.XXXXXX" files of `dir`. Only safe
// while no one else writes there (see DataFolderLock). Returns how many were removed.
int removeLeftoverTemporaries(const std::filesystem::path& dir);

}  // namespace hv
