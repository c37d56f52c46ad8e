#include "codec/api/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <orvanel/epc.hpp>
#include <orvanel/tid.hpp>

namespace orvanel {
namespace store {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(std::string_view what, const fs::path& path, int error = errno) {
  throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.string());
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

// Up to `size` bytes; 0 at the end.
std::size_t readSome(int fd, char* to, std::size_t size, const fs::path& path) {
  for (;;) {
    const ssize_t n = ::read(fd, to, size);
    if (n >= 0) return std::size_t(n);
    if (errno != EINTR) fail("cannot read", path);
  }
}

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write", path, n < 0 ? errno : EIO);
    bytes.remove_prefix(std::size_t(n));
  }
}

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

std::optional<fs::path> pathOf(const Kind& kind) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "orvanel" / kind.fileName;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / ".local" / "share" / "orvanel" / kind.fileName;
}

fs::path target(const fs::path& store, const Kind& kind) {
  if (!store.empty()) return store;
  if (auto path = pathOf(kind)) return *path;
  throw std::system_error(
      ENOENT, std::generic_category(),
      "no folder for " + std::string(kind.what) + ": neither XDG_DATA_HOME nor HOME is set");
}

// Opening does not wait for a FIFO's writer: O_NONBLOCK, then cleared for the reading.
std::string readFile(const fs::path& path, const Kind& kind) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) fail("cannot open", path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", path);
  if (!S_ISREG(st.st_mode)) fail("not a regular file:", path, EINVAL);
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > kind.maxBytes) {
    throw std::system_error(EFBIG, std::generic_category(),
                            "too large: " + path.string() + " has " + std::to_string(size) +
                                " bytes, more than the " + std::to_string(kind.maxBytes) +
                                " that " + std::string(kind.what) + " may take");
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail("cannot read", path);
  // Read no further than the size it had when opened, and a byte more to see it grow.
  std::string bytes(std::size_t(size) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = readSome(fd.get(), bytes.data() + got, bytes.size() - got, path);
    if (n == 0) break;
    got += n;
  }
  if (got != size) fail("changed while read:", path, EAGAIN);
  bytes.resize(got);
  return bytes;
}

void replace(const fs::path& target, std::string_view bytes) {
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
  writeAll(fd.get(), bytes, temporary);
  if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0) fail("cannot write", temporary);
  if (::close(fd.release()) != 0) fail("cannot write", temporary);
  if (readFile(temporary, {{}, "the copy", bytes.size()}) != bytes) {
    fail("read back differs:", temporary, EIO);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail("cannot replace", target);
  remove.keep = true;
  // The rename itself survives a crash once the folder is synced.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace store

namespace {

constexpr store::Kind kGcpTable{"gcp-prefixes.bin", "the GCP table", GcpTable::kMaxFileBytes};
constexpr store::Kind kMdidList{"mdid-list.bin", "the MDID list", MdidList::kMaxFileBytes};

}  // namespace

std::optional<std::filesystem::path> GcpTable::storedPath() { return store::pathOf(kGcpTable); }

Result<GcpTable> GcpTable::importFile(const std::filesystem::path& source,
                                      const std::filesystem::path& copy) {
  return store::importFile<GcpTable>(source, copy, kGcpTable);
}

std::optional<Result<GcpTable>> GcpTable::loadStored(const std::filesystem::path& copy) {
  return store::load<GcpTable>(copy, kGcpTable);
}

std::optional<std::filesystem::path> MdidList::storedPath() { return store::pathOf(kMdidList); }

Result<MdidList> MdidList::importFile(const std::filesystem::path& source,
                                      const std::filesystem::path& copy) {
  return store::importFile<MdidList>(source, copy, kMdidList);
}

std::optional<Result<MdidList>> MdidList::loadStored(const std::filesystem::path& copy) {
  return store::load<MdidList>(copy, kMdidList);
}

}  // namespace orvanel
