#include "cli/batches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanel::cli {
namespace {

// Standard output and standard error in one transcript, as a terminal shows them.
struct Transcript {
  StringOutput text;
  Writer out{text};
  Reporter reporter{"prog", out, text};
};

// Prints each line with its number, reports those that start with "bad" (and the length of
// those cut short), and throws at a line that says "throw".
LineHandler echo(Writer& out, Reporter& reporter) {
  return [&out, &reporter](std::string_view text, std::size_t number,
                           std::optional<std::size_t> characters) {
    if (text == "throw") throw std::runtime_error("thrown at line " + std::to_string(number));
    if (characters || text.starts_with("bad")) {
      reporter.report("line " + std::to_string(number) + " refused" +
                      (characters ? " of " + std::to_string(*characters) : std::string()));
      return;
    }
    out.append(std::to_string(number) + "\t" + std::string(text) + "\n");
  };
}

// Many batches' worth of lines: blank ones, refused ones now and then and in runs, and one
// too long to be held whole.
std::string manyLines() {
  std::string text;
  for (int i = 1; i <= 9000; ++i) {
    if (i % 97 == 0 || (i > 4100 && i < 4110)) {
      text += "bad " + std::to_string(i);
    } else if (i % 31 != 0) {
      text += "line " + std::to_string(i);
    }
    text += i % 2 ? "\n" : "\r\n";
  }
  text += std::string(LineReader::kMaxLineBytes + 1, 'x') + "\nlast\n";
  return text;
}

std::string sequential(const std::string& input, int& code) {
  Transcript t;
  StringInput in(input);
  forEachInput({}, in, t.out, t.reporter, echo(t.out, t.reporter));
  t.out.flush();
  code = t.reporter.exitCode();
  return t.text.text;
}

TEST(Batches, WriteRecordsAndReportsInTheOrderOfTheInput) {
  const std::string input = manyLines();
  int expectedCode = 0;
  const std::string expected = sequential(input, expectedCode);
  ASSERT_EQ(expectedCode, kFailure);
  ASSERT_NE(expected.find("prog: line 4109 refused\n4110\tline 4110\n"), std::string::npos);
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    Transcript t;
    StringInput in(input);
    forEachLineInBatches(in, t.out, t.reporter, threads, echo);
    t.out.flush();
    EXPECT_EQ(t.text.text, expected) << threads << " threads";
    EXPECT_EQ(t.reporter.exitCode(), expectedCode) << threads << " threads";
  }
}

// Reads `good` bytes, then fails.
class FailingInput : public Input {
 public:
  explicit FailingInput(std::string good) : good_(std::move(good)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (good_.empty()) throw IoError("cannot read standard input: I/O error");
    const std::size_t n = good_.copy(buffer, std::min<std::size_t>(size, 1000));
    good_.erase(0, n);
    return n;
  }

 private:
  std::string good_;
};

TEST(Batches, AFailedReadIsReportedAfterEverythingReadBeforeIt) {
  const std::string input = manyLines().substr(0, 50'000);
  Transcript sequential;
  FailingInput in1(input);
  forEachInput({}, in1, sequential.out, sequential.reporter,
               echo(sequential.out, sequential.reporter));
  sequential.out.flush();
  ASSERT_TRUE(sequential.text.text.ends_with("prog: cannot read standard input: I/O error\n"));
  Transcript batches;
  FailingInput in2(input);
  forEachLineInBatches(in2, batches.out, batches.reporter, 3, echo);
  batches.out.flush();
  EXPECT_EQ(batches.text.text, sequential.text.text);
}

// Gives one line per read, as a reader's log written as it goes (a read would wait for each),
// and notes at each read how many lines the transcript has answered so far.
class SlowInput : public Input {
 public:
  SlowInput(int lines, const StringOutput& transcript) : lines_(lines), transcript_(transcript) {}
  bool waiting() const override { return true; }
  std::size_t read(char* buffer, std::size_t size) override {
    answeredAtRead.push_back(std::count(transcript_.text.begin(), transcript_.text.end(), '\n'));
    if (given_ == lines_) return 0;
    const std::string line = "bad " + std::to_string(++given_) + "\n";
    return line.copy(buffer, size);
  }
  std::vector<long> answeredAtRead;

 private:
  int lines_, given_ = 0;
  const StringOutput& transcript_;
};

TEST(Batches, ASlowStreamIsAnsweredAsItComes) {
  // Every line is answered before the program waits for the next: none waits for a batch
  // of thousands to fill, nor for the line after it.
  Transcript t;
  SlowInput in(20, t.text);
  forEachLineInBatches(in, t.out, t.reporter, 2, echo);
  ASSERT_EQ(in.answeredAtRead.size(), 21u);
  for (std::size_t read = 0; read < in.answeredAtRead.size(); ++read) {
    EXPECT_EQ(in.answeredAtRead[read], long(read)) << "at read " << read;
  }
  EXPECT_EQ(std::count(t.text.text.begin(), t.text.text.end(), '\n'), 20);
}

// Reads in bursts of random sizes, and says at random whether a read would wait, as a pipe fed
// by a reader's log now and then does.
class BurstInput : public Input {
 public:
  BurstInput(std::string text, std::uint64_t seed) : text_(std::move(text)), random_(seed) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t burst = random_() % 4 == 0 ? random_() % 5000 + 1 : random_() % 80 + 1;
    const std::size_t n = text_.copy(buffer, std::min(size, burst), at_);
    at_ += n;
    return n;
  }
  bool waiting() const override { return at_ < text_.size() && random_() % 3 != 0; }

 private:
  std::string text_;
  std::size_t at_ = 0;
  mutable std::mt19937_64 random_;
};

TEST(Batches, AnyThreadsBurstsAndPausesWriteWhatOneThreadWrites) {
  for (std::uint64_t seed = 1; seed <= 80; ++seed) {
    std::mt19937_64 random(seed);
    std::string input;
    const std::size_t lines = 50 + random() % 3000;
    for (std::size_t i = 1; i <= lines; ++i) {
      const auto kind = random() % 16;
      input += kind == 0                         ? std::string()
               : kind < 3                        ? "bad " + std::to_string(i)
               : kind == 3 && random() % 50 == 0 ? std::string(LineReader::kMaxLineBytes + 1, 'x')
                                                 : "line " + std::to_string(i);
      input += random() % 2 ? "\n" : "\r\n";
    }
    int code = 0;
    const std::string expected = sequential(input, code);
    const unsigned threads = unsigned(seed % 8 + 1);
    Transcript t;
    BurstInput in(input, seed);
    forEachLineInBatches(in, t.out, t.reporter, threads, echo);
    t.out.flush();
    ASSERT_EQ(t.text.text, expected) << "seed " << seed << ", " << threads << " threads";
    EXPECT_EQ(t.reporter.exitCode(), code) << "seed " << seed;
  }
}

TEST(ForEachInput, ASlowStreamIsAnsweredAsItComes) {
  // One thread (sgtin96, and epc on a terminal) answers each line before it waits for the next,
  // not when its block of output is full or the input ends.
  Transcript t;
  SlowInput in(20, t.text);
  forEachInput({}, in, t.out, t.reporter, echo(t.out, t.reporter));
  ASSERT_EQ(in.answeredAtRead.size(), 21u);
  for (std::size_t read = 0; read < in.answeredAtRead.size(); ++read) {
    EXPECT_EQ(in.answeredAtRead[read], long(read)) << "at read " << read;
  }
}

TEST(Batches, AHandlersExceptionComesAfterTheRecordsBeforeIt) {
  std::string input;
  for (int i = 1; i <= 7000; ++i) input += i == 5000 ? "throw\n" : "line\n";
  Transcript t;
  StringInput in(input);
  try {
    forEachLineInBatches(in, t.out, t.reporter, 3, echo);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "thrown at line 5000");
  }
  t.out.flush();
  EXPECT_TRUE(t.text.text.ends_with("4999\tline\n"));
  EXPECT_EQ(std::count(t.text.text.begin(), t.text.text.end(), '\n'), 4999);
}

}  // namespace
}  // namespace orvanel::cli
