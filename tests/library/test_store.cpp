// The stored copies of GS1's tables (GcpTable's and MdidList's storedPath, importFile and
// loadStored): where they live, the one rule by which their files are read, and an import that
// replaces a copy only when the new table was read and written whole.
#include <orvanel/epc.hpp>
#include <orvanel/tid.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace orvanel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOld =
    R"(<GCPPrefixFormatList date="2025-10-01"><entry prefix="0614141" gcpLength="7"/></GCPPrefixFormatList>)";
constexpr std::string_view kNew =
    R"({"GCPPrefixFormatList":{"date":"2025-11-03","entry":[{"prefix":"0614141","gcpLength":7},{"prefix":"06141","gcpLength":9}]}})";

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch folder and the environment as the test found it.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "orvanel-gcp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
    for (const char* var : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(var);
      saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [var, value] : saved_) {
      value ? ::setenv(var.c_str(), value->c_str(), 1) : ::unsetenv(var.c_str());
    }
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Store, PathFollowsXdgDataHomeThenHome) {
  const std::string xdg = (dir_ / "xdg").string(), home = (dir_ / "home").string();
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> path;
  };
  const Case cases[] = {
      {xdg.c_str(), home.c_str(), dir_ / "xdg/orvanel/gcp-prefixes.bin"},
      {"", home.c_str(), dir_ / "home/.local/share/orvanel/gcp-prefixes.bin"},
      {"relative/data", home.c_str(), dir_ / "home/.local/share/orvanel/gcp-prefixes.bin"},
      {nullptr, home.c_str(), dir_ / "home/.local/share/orvanel/gcp-prefixes.bin"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(GcpTable::storedPath(), c.path) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(MdidList::storedPath(),
              c.path ? std::optional(c.path->parent_path() / "mdid-list.bin") : std::nullopt);
  }
  // No folder: an import says so, and there is no copy to load.
  write(dir_ / "list.json", kNew);
  EXPECT_THROW(GcpTable::importFile(dir_ / "list.json"), std::system_error);
  EXPECT_FALSE(GcpTable::loadStored());
}

TEST_F(Store, ImportCreatesTheFolderAndLoadReadsTheCopy) {
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  const fs::path store = *GcpTable::storedPath();
  EXPECT_FALSE(GcpTable::loadStored());
  write(dir_ / "list.json", kNew);
  auto imported = GcpTable::importFile(dir_ / "list.json");
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->size(), 2u);
  EXPECT_EQ(contents(store), imported->serialise());

  auto table = GcpTable::loadStored();
  ASSERT_TRUE(table && *table);
  EXPECT_EQ((*table)->date(), "2025-11-03");
  EXPECT_EQ((*table)->lookup("0614141123452"), 7u);
  EXPECT_EQ((*table)->lookup("0614151234562"), 9u);
  // Nothing left beside the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(store.parent_path()), {}), 1);
}

// One rule for every file a store reads, of either table: a regular file only, a FIFO refused
// at once (not waited for), and no more than the table's cap; the copy in use stays.
TEST_F(Store, WhatIsNoRegularFileOrTooLargeIsRefusedAndTheCopyKept) {
  const fs::path gcpStore = dir_ / "store" / "gcp-prefixes.bin";
  const fs::path mdidStore = dir_ / "store" / "mdid-list.bin";
  write(dir_ / "old.xml", kOld);
  write(dir_ / "makers.json", R"([{"mdid":"0x001","manufacturer":"A","chips":[]}])");
  ASSERT_TRUE(GcpTable::importFile(dir_ / "old.xml", gcpStore));
  ASSERT_TRUE(MdidList::importFile(dir_ / "makers.json", mdidStore));
  const std::string gcpBefore = contents(gcpStore), mdidBefore = contents(mdidStore);
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse files one byte past each cap.
  const fs::path bigGcp = dir_ / "big.xml", bigMdid = dir_ / "big.json";
  write(bigGcp, "");
  fs::resize_file(bigGcp, GcpTable::kMaxFileBytes + 1);
  write(bigMdid, "");
  fs::resize_file(bigMdid, MdidList::kMaxFileBytes + 1);
  struct Case {
    fs::path source;
    bool gcp;
    std::string_view said;
  };
  const Case cases[] = {
      {"/dev/zero", true, "not a regular file: /dev/zero"},
      {"/dev/zero", false, "not a regular file: /dev/zero"},
      {fifo, true, "not a regular file"},
      {fifo, false, "not a regular file"},
      {dir_, true, "not a regular file"},
      {dir_ / "missing.xml", true, "cannot open"},
      {bigGcp, true, "has 67108865 bytes, more than the 67108864 that the GCP table may take"},
      {bigMdid, false, "has 16777217 bytes, more than the 16777216 that the MDID list may take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.string());
    // On a thread of its own, so that the test fails rather than hangs where an open waits.
    auto said = std::make_shared<std::promise<std::string>>();
    auto attempt = said->get_future();
    std::thread([said, c, store = c.gcp ? gcpStore : mdidStore] {
      try {
        if (c.gcp) {
          (void)GcpTable::importFile(c.source, store);
        } else {
          (void)MdidList::importFile(c.source, store);
        }
        said->set_value("read");
      } catch (const std::system_error& e) {
        said->set_value(e.what());
      }
    }).detach();
    ASSERT_EQ(attempt.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const std::string message = attempt.get();
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
  EXPECT_EQ(contents(gcpStore), gcpBefore);
  EXPECT_EQ(contents(mdidStore), mdidBefore);
  // A stored copy is read by the same rule: a FIFO in its place is refused, not waited for.
  fs::remove(gcpStore);
  ASSERT_EQ(::mkfifo(gcpStore.c_str(), 0600), 0);
  EXPECT_THROW(GcpTable::loadStored(gcpStore), std::system_error);
}

TEST_F(Store, FailedImportLeavesTheOldCopyByteForByte) {
  const fs::path store = dir_ / "store" / "gcp-prefixes.bin";
  write(dir_ / "old.xml", kOld);
  ASSERT_TRUE(GcpTable::importFile(dir_ / "old.xml", store));
  const std::string before = contents(store);

  write(
      dir_ / "bad-length.xml",
      R"(<GCPPrefixFormatList date="2025-11-03"><entry prefix="1" gcpLength="13"/></GCPPrefixFormatList>)");
  write(dir_ / "cut.json", kNew.substr(0, kNew.size() / 2));
  for (const char* name : {"bad-length.xml", "cut.json"}) {
    auto result = GcpTable::importFile(dir_ / name, store);
    EXPECT_FALSE(result) << name;
    EXPECT_EQ(contents(store), before) << name;
  }
  EXPECT_EQ(contents(store), before);
  // An unwritable folder (skipped as root, who writes anyway).
  if (::geteuid() != 0) {
    fs::permissions(store.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    write(dir_ / "new.json", kNew);
    EXPECT_THROW(GcpTable::importFile(dir_ / "new.json", store), std::system_error);
    fs::permissions(store.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(contents(store), before);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(store.parent_path()), {}), 1);

  // The rename fails (a folder holds the name): no temporary file stays.
  write(dir_ / "new.json", kNew);
  const fs::path occupied = dir_ / "occupied" / "gcp-prefixes.bin";
  fs::create_directories(occupied / "inside");
  EXPECT_THROW(GcpTable::importFile(dir_ / "new.json", occupied), std::system_error);
  EXPECT_EQ(std::distance(fs::directory_iterator(occupied.parent_path()), {}), 1);

  ASSERT_TRUE(GcpTable::importFile(dir_ / "new.json", store));
  EXPECT_NE(contents(store), before);
  EXPECT_EQ((*GcpTable::loadStored(store))->date(), "2025-11-03");
}

TEST_F(Store, CorruptCopyIsRefusedOnLoad) {
  const fs::path store = dir_ / "gcp-prefixes.bin";
  write(dir_ / "old.xml", kOld);
  ASSERT_TRUE(GcpTable::importFile(dir_ / "old.xml", store));
  const std::string good = contents(store);
  write(store, good.substr(0, good.size() - 3));
  auto table = GcpTable::loadStored(store);
  ASSERT_TRUE(table);
  EXPECT_FALSE(*table);
  EXPECT_EQ(table->refusal().kind, RefusalKind::WrongLength);
}

}  // namespace
}  // namespace orvanel
