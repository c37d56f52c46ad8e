#include "cli/data_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace orvanel::cli {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(std::string_view what, const fs::path& path, int error = errno) {
  throw IoError(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

// Closes the descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

// Opening does not wait for a FIFO's writer: O_NONBLOCK, then cleared for the reading.
std::string readWhole(const fs::path& path, std::size_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) fail("cannot open", path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", path);
  if (!S_ISREG(st.st_mode)) fail("not a regular file:", path, EINVAL);
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    throw IoError("too large: " + path.string() + " has " + std::to_string(st.st_size) +
                  " bytes, more than the " + std::to_string(limit) + " it may have");
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail("cannot read", path);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  FdInput in(fd.get(), path.string());
  Block block(1 << 16);
  // A file that grows while read is refused once it passes the size it had, not taken whole.
  while (const std::size_t n = in.read(block.data(), block.size())) {
    bytes.append(block.data(), n);
    if (bytes.size() > static_cast<std::size_t>(st.st_size)) break;
  }
  if (bytes.size() != static_cast<std::size_t>(st.st_size)) {
    fail("changed while read:", path, EAGAIN);
  }
  return bytes;
}

namespace {

// An import's temporary file is locked while its import lives; one that is unlocked and a
// minute old was left by an import that was killed, and goes.
constexpr auto kStaleAfter = std::chrono::minutes(1);

void removeStaleTemporaries(const fs::path& folder, const std::string& stem) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != stem.size() + 7 || !name.starts_with(stem + ".")) continue;
    std::error_code old;
    const auto written = fs::last_write_time(it->path(), old);
    if (old || fs::file_time_type::clock::now() - written < kStaleAfter) continue;
    Fd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
  }
}

}  // namespace

void replaceAtomically(const fs::path& target, std::string_view bytes) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) fail("cannot create", folder, ec.value());
  removeStaleTemporaries(folder, target.filename().string());
  std::string name = (folder / (target.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(name.data()));
  if (fd.get() < 0) fail("cannot create a file in", folder);
  // The lock stays with this second descriptor until the rename, after the first is closed.
  if (::flock(fd.get(), LOCK_EX) != 0) fail("cannot lock", name);
  const Fd locked(::dup(fd.get()));
  const fs::path temporary = name;
  struct Remove {
    const fs::path& path;
    bool keep = false;
    ~Remove() {
      if (!keep) ::unlink(path.c_str());
    }
  } remove{temporary};
  FdOutput(fd.get(), temporary.string()).write(bytes);
  if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0) fail("cannot write", temporary);
  if (::close(fd.release()) != 0) fail("cannot write", temporary);
  if (readWhole(temporary) != bytes) fail("read back differs:", temporary, EIO);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail("cannot replace", target);
  remove.keep = true;
  // The rename itself survives a crash once the folder is synced.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

fs::path dataStorePath(std::string_view fileName, std::string_view what) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "orvanel" / fileName;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    throw NoDataFolder("no folder for " + std::string(what) +
                       ": neither XDG_DATA_HOME nor HOME is set");
  }
  return fs::path(home) / ".local" / "share" / "orvanel" / fileName;
}

std::optional<std::string> readStored(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (ec) fail("cannot read", path, ec.value());
    return std::nullopt;
  }
  return readWhole(path);
}

std::string importRefusalText(const Refusal& r, std::string_view notTheTable,
                              std::string_view entries, std::string_view listsNothing) {
  if (r.kind == RefusalKind::UnknownForm) {
    return r.detail == "empty"    ? std::string("is empty")
           : r.detail == "UTF-16" ? std::string("is UTF-16; save it as UTF-8")
                                  : std::string(notTheTable);
  }
  if (r.kind == RefusalKind::WrongLength && r.field == entries) return std::string(listsNothing);
  return describe(r);
}

}  // namespace orvanel::cli
