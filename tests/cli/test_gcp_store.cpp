// The GCP table's copy on disk (cli/gcp_store.h): where it lives, and an
// import that replaces it only when the new table was read and written whole.
#include "cli/gcp_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace orvanel::cli {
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
class GcpStore : public ::testing::Test {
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

TEST_F(GcpStore, PathFollowsXdgDataHomeThenHome) {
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
    if (c.path) {
      EXPECT_EQ(gcpStorePath(), *c.path) << (c.xdg ? c.xdg : "(unset)");
    } else {
      EXPECT_THROW(gcpStorePath(), IoError);
    }
  }
}

TEST_F(GcpStore, ImportCreatesTheFolderAndLoadShowsTheCopy) {
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  const fs::path store = gcpStorePath();
  EXPECT_FALSE(showGcpTable(store));
  EXPECT_FALSE(loadGcpTable(store));
  write(dir_ / "list.json", kNew);
  auto info = importGcpTable(dir_ / "list.json");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->path, store);
  EXPECT_EQ(info->entries, 2u);
  EXPECT_EQ(info->bytes, fs::file_size(store));

  auto shown = showGcpTable(store);
  ASSERT_TRUE(shown && *shown);
  EXPECT_EQ((*shown)->date, "2025-11-03");
  EXPECT_EQ((*shown)->entries, 2u);
  auto table = loadGcpTable(store);
  ASSERT_TRUE(table && *table);
  EXPECT_EQ((*table)->lookup("0614141123452"), 7u);
  EXPECT_EQ((*table)->lookup("0614151234562"), 9u);
  // Nothing left beside the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(store.parent_path()), {}), 1);
}

TEST_F(GcpStore, FailedImportLeavesTheOldCopyByteForByte) {
  const fs::path store = dir_ / "store" / "gcp-prefixes.bin";
  write(dir_ / "old.xml", kOld);
  ASSERT_TRUE(importGcpTable(dir_ / "old.xml", store));
  const std::string before = contents(store);

  write(
      dir_ / "bad-length.xml",
      R"(<GCPPrefixFormatList date="2025-11-03"><entry prefix="1" gcpLength="13"/></GCPPrefixFormatList>)");
  write(dir_ / "cut.json", kNew.substr(0, kNew.size() / 2));
  for (const char* name : {"bad-length.xml", "cut.json"}) {
    auto result = importGcpTable(dir_ / name, store);
    EXPECT_FALSE(result) << name;
    EXPECT_EQ(contents(store), before) << name;
  }
  EXPECT_THROW(importGcpTable(dir_ / "missing.xml", store), IoError);
  EXPECT_THROW(importGcpTable(dir_, store), IoError);  // a folder, not a file
  EXPECT_EQ(contents(store), before);
  // An unwritable folder (skipped as root, who writes anyway).
  if (::geteuid() != 0) {
    fs::permissions(store.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    write(dir_ / "new.json", kNew);
    EXPECT_THROW(importGcpTable(dir_ / "new.json", store), IoError);
    fs::permissions(store.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(contents(store), before);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(store.parent_path()), {}), 1);

  // The rename fails (a folder holds the name): no temporary file stays.
  write(dir_ / "new.json", kNew);
  const fs::path occupied = dir_ / "occupied" / "gcp-prefixes.bin";
  fs::create_directories(occupied / "inside");
  EXPECT_THROW(importGcpTable(dir_ / "new.json", occupied), IoError);
  EXPECT_EQ(std::distance(fs::directory_iterator(occupied.parent_path()), {}), 1);

  ASSERT_TRUE(importGcpTable(dir_ / "new.json", store));
  EXPECT_NE(contents(store), before);
  EXPECT_EQ((*showGcpTable(store))->date, "2025-11-03");
}

TEST_F(GcpStore, CorruptCopyIsRefusedOnLoad) {
  const fs::path store = dir_ / "gcp-prefixes.bin";
  write(dir_ / "old.xml", kOld);
  ASSERT_TRUE(importGcpTable(dir_ / "old.xml", store));
  const std::string good = contents(store);
  write(store, good.substr(0, good.size() - 3));
  auto table = loadGcpTable(store);
  ASSERT_TRUE(table);
  EXPECT_FALSE(*table);
  EXPECT_EQ(table->refusal().kind, RefusalKind::WrongLength);
  auto shown = showGcpTable(store);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(*shown);
}

}  // namespace
}  // namespace orvanel::cli
