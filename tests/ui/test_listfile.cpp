#include "ui/listfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>

using namespace orvanel::ui;

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

const QStringList kTwo = {"30340131C8616E40112A8801", "30340131C8616E40112A8802"};

TEST(ListFile, LinesJoinedByCrLfWithoutBom) {
  QTemporaryDir dir;
  const QString one = dir.filePath("one.csv");
  saveListFile(one, {kTwo[0]});
  EXPECT_EQ(readAll(one), QByteArray("30340131C8616E40112A8801"));

  const QString two = dir.filePath("two.txt");
  saveListFile(two, kTwo);
  EXPECT_EQ(readAll(two), QByteArray("30340131C8616E40112A8801\r\n30340131C8616E40112A8802"));
  EXPECT_EQ(readAll(two).size(), 26 * 2 - 2);
}

TEST(ListFile, ReplacesAnExistingFileWholly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.csv");
  saveListFile(path, QStringList(100, kTwo[0]));
  saveListFile(path, {kTwo[1]});
  EXPECT_EQ(readAll(path), QByteArray("30340131C8616E40112A8802"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.csv"});
}

TEST(ListFile, MissingFolderIsCannotCreate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("no/such/folder/list.csv");
  try {
    saveListFile(path, kTwo);
    ADD_FAILURE();
  } catch (const FileError& e) {
    const std::string expected = "Cannot create file \"" + path.toStdString() + "\". ";
    EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
    EXPECT_GT(std::string(e.what()).size(), expected.size());  // the system's reason follows
  }
}

TEST(ListFile, FolderInTheWayIsCannotCreate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.csv");
  QDir(dir.path()).mkdir("list.csv");
  try {
    saveListFile(path, kTwo);
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path.toStdString() + "\". ", 0),
              0u)
        << e.what();
  }
  EXPECT_TRUE(QFileInfo(path).isDir());
}

// A write that fails part-way (here: past a file-size limit) raises "Stream
// write error", leaves the old file as it was and no temporary file behind,
// whether the list is larger than any write buffer or smaller.
TEST(ListFile, FailedWriteLeavesTheOldFile) {
  const struct {
    int lines;
    rlim_t limit;
  } cases[] = {{1000, 4096}, {10, 100}, {1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");
    saveListFile(path, {kTwo[0]});

    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = c.limit;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      saveListFile(path, QStringList(c.lines, kTwo[1]));
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_STREQ(e.what(), "Stream write error");
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(path), QByteArray("30340131C8616E40112A8801"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.csv"});
  }
}

// A FIFO in the file's place is written into and stays a FIFO.
TEST(ListFile, WritesIntoAFifo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.csv");
  ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  const int reader = open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  saveListFile(path, kTwo);
  char received[128] = {};
  const ssize_t size = read(reader, received, sizeof received);
  close(reader);
  EXPECT_EQ(QByteArray(received, int(qMax<ssize_t>(size, 0))),
            "30340131C8616E40112A8801\r\n30340131C8616E40112A8802");
  struct stat status {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A FIFO that no program reads from is refused at once instead of holding the
// window until a reader comes, and is left a FIFO.
TEST(ListFile, RefusesAFifoNobodyReads) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.csv");
  ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  auto saving = std::async(std::launch::async, [&] { saveListFile(path, kTwo); });
  if (saving.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    // A reader lets the waiting save finish; closing it before then would
    // end the test with SIGPIPE.
    const int reader = open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    saving.wait();
    close(reader);
    FAIL() << "the save waited for a reader";
  }
  try {
    saving.get();
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + path.toStdString() + "\". No program is reading from it");
  }
  struct stat status {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(ListFile, DialogFiltersAndExtensions) {
  const QStringList filters = nameFilters("'CSV文本文件(*.csv)|*.csv|'TXT文本文件(*.txt)|*.txt");
  EXPECT_EQ(filters, (QStringList{"'CSV文本文件(*.csv)", "'TXT文本文件(*.txt)"}));
  EXPECT_EQ(nameFilters("Lists|*.lst"), QStringList{"Lists (*.lst)"});

  EXPECT_EQ(withDefaultExtension("/tmp/epcs", filters[0]), "/tmp/epcs.csv");
  EXPECT_EQ(withDefaultExtension("/tmp/epcs", filters[1]), "/tmp/epcs.txt");
  EXPECT_EQ(withDefaultExtension("/tmp/epcs.dat", filters[0]), "/tmp/epcs.dat");
}

}  // namespace
