#include "batches.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvanel::cli {

namespace {

// Lines per batch at most, and bytes: enough that handing a batch over costs little beside
// it. A file's batches end sooner, where each block read ends.
constexpr std::size_t kBatchLines = 2048;
constexpr std::size_t kBatchBytes = 1 << 18;
// What a batch's records commonly take, kept from one batch to the next.
constexpr std::size_t kBatchRecordBytes = 1 << 20;

struct Batch {
  struct Item {
    std::size_t at, size, number;
    std::optional<std::size_t> characters;  // a line cut short: its whole length
  };
  std::string text;  // the lines, one after another
  std::vector<Item> items;
};

// A worker's standard error: each message with how much the records held when it was
// written, which is where it falls among them (a Reporter flushes the records first).
class Reports : public Output {
 public:
  explicit Reports(const StringOutput& records) : records_(records) {}
  void write(std::string_view bytes) override {
    messages.emplace_back(records_.text.size(), std::string(bytes));
  }
  std::vector<std::pair<std::size_t, std::string>> messages;

 private:
  const StringOutput& records_;
};

// One thread and its handler. The main thread fills batch() while the worker is idle,
// start()s it, and later finish()es it, which waits and writes what it made.
class Worker {
 public:
  Worker(std::string_view program, const HandlerFactory& make)
      : writer_(records_),
        reports_(records_),
        reporter_(program, writer_, reports_),
        handle_(make(writer_, reporter_)) {
    records_.text.reserve(kBatchRecordBytes);
    thread_ = std::thread([this] { run(); });  // once the rest is made
  }

  ~Worker() {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  Batch& batch() { return batch_; }

  void start() {
    {
      const std::lock_guard lock(mutex_);
      busy_ = true;
    }
    changed_.notify_all();
  }

  // Waits for the batch, then writes its records and reports to `out` and `reporter`, and
  // throws what the handler threw, after the records before it.
  void finish(Writer& out, Reporter& reporter) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    const std::string_view records = records_.text;
    std::size_t from = 0;
    for (const auto& [at, message] : reports_.messages) {
      out.append(records.substr(from, at - from));
      reporter.reportWritten(message);
      from = at;
    }
    out.append(records.substr(from));
    records_.text.clear();
    reports_.messages.clear();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return busy_ || quit_; });
      if (!busy_) return;
      lock.unlock();
      try {
        for (const auto& item : batch_.items) {
          handle_(std::string_view(batch_.text).substr(item.at, item.size), item.number,
                  item.characters);
        }
      } catch (...) {
        thrown_ = std::current_exception();
      }
      writer_.flush();  // into records_, which does not fail
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  Batch batch_;
  StringOutput records_;
  Writer writer_;
  Reports reports_;
  Reporter reporter_;
  LineHandler handle_;
  std::exception_ptr thrown_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false, quit_ = false;
  std::thread thread_;
};

}  // namespace

void forEachLineInBatches(Input& in, Writer& out, Reporter& reporter, unsigned threads,
                          const HandlerFactory& make) {
  std::vector<std::unique_ptr<Worker>> workers;
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
    workers.push_back(std::make_unique<Worker>(reporter.program(), make));
  }
  // Batches go to the workers in turn, so the one a batch goes to holds the oldest batch
  // still out, which is written first.
  LineReader lines(in);
  Line line;
  std::optional<std::string> readError;
  std::size_t next = 0;
  while (!readError) {
    Worker& worker = *workers[next];
    worker.finish(out, reporter);
    Batch& batch = worker.batch();
    batch.text.clear();
    batch.items.clear();
    // A batch ends where the lines read so far end; when nothing more has come, what the
    // other workers made goes out first, so that a slow stream (a reader's log as it is
    // written) is answered as it comes.
    if (!lines.atHand() && in.waiting()) {
      for (std::size_t k = 1; k < workers.size(); ++k) {
        workers[(next + k) % workers.size()]->finish(out, reporter);
      }
      out.flush();
    }
    while (batch.items.size() < kBatchLines && batch.text.size() < kBatchBytes) {
      try {
        if (!(batch.items.empty() ? lines.next(line) : lines.nextAtHand(line))) break;
      } catch (const IoError& e) {
        readError = e.what();
        break;
      }
      if (line.text.empty()) continue;
      batch.items.push_back({batch.text.size(), line.text.size(), line.number,
                             line.cut ? std::optional(line.characters) : std::nullopt});
      batch.text += line.text;
    }
    if (batch.items.empty()) break;
    worker.start();
    next = (next + 1) % workers.size();
  }
  for (std::size_t k = 0; k < workers.size(); ++k) {
    workers[(next + k) % workers.size()]->finish(out, reporter);
  }
  if (readError) reporter.report(*readError);
}

}  // namespace orvanel::cli
