#include "platform/files.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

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

bool writeAll(int fd, const std::string& text) {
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

}  // namespace

Files::Files(Options options)
    : resourceDir_(std::move(options.resourceDir)),
      documentsDir_(options.documentsDir.empty() ? defaultDocumentsDir() : std::move(options.documentsDir)),
      temporaryDir_(options.temporaryDir.empty() ? defaultTemporaryDir() : std::move(options.temporaryDir)) {
  createDirectory(documentsDir_, "documents");
  createDirectory(temporaryDir_, "temporary");
}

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

std::optional<nlohmann::json> Files::load(std::string_view name) const {
  const fs::path path = documentsPath(name);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (ec) {
    log::line("Cannot read save file {}: {}", path.string(), ec.message());
    return std::nullopt;
  }
  if (status.type() != fs::file_type::regular) {
    log::line("Cannot read save file {}: not a regular file", path.string());
    return std::nullopt;
  }

  std::string problem;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in) {
    problem = "cannot be read";
  } else {
    try {
      return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& error) {
      problem = fmt::format("is not valid JSON ({})", error.what());
    }
  }
  in.close();

  const fs::path aside = freeAsideName(path);
  fs::rename(path, aside, ec);
  if (ec) {
    log::line("Save file {} {}; it could not be kept aside ({}), and stays in place", path.string(), problem,
              ec.message());
  } else {
    log::line("Save file {} {}; kept as {}", path.string(), problem, aside.string());
  }
  return std::nullopt;
}

bool Files::save(std::string_view name, const nlohmann::json& value) const {
  const fs::path path = documentsPath(name);
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& error) {
    log::line("Cannot save {}: {}", path.string(), error.what());
    return false;
  }

  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);

  fs::path temporary = path;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::line("Cannot save {}: {}", path.string(), errnoText(errno));
    return false;
  }
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    log::line("Cannot save {}: {}", path.string(), errnoText(error));
    return false;
  }
  syncDirectory(path.parent_path());
  return true;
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
