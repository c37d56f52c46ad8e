// Bytes in and out of the command line in blocks: the standard streams as
// file descriptors, or strings in tests. Lines are read with bounded memory,
// whatever their length; output is buffered and every failed write is
// reported, a closed pipe apart.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanel::cli {

// A read or write that failed; what() says which stream and why.
// A block of bytes, left uninitialised: it is always written before it is read.
class Block {
 public:
  explicit Block(std::size_t size)
      : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
  char* data() const noexcept { return bytes_.get(); }
  std::size_t size() const noexcept { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reader of our output went away (EPIPE): the command ends quietly.
struct BrokenPipe {};

class Input {
 public:
  virtual ~Input() = default;
  // Up to `size` bytes; 0 only at the end. Throws IoError.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Whether a read would wait for more to come (a pipe with nothing in it yet).
  virtual bool waiting() const { return false; }
};

class Output {
 public:
  virtual ~Output() = default;
  // All of `bytes`, or throws IoError or BrokenPipe.
  virtual void write(std::string_view bytes) = 0;
};

class FdInput : public Input {
 public:
  FdInput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  std::size_t read(char* buffer, std::size_t size) override;
  bool waiting() const override;

 private:
  int fd_;
  std::string name_;
};

class FdOutput : public Output {
 public:
  FdOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
  std::string name_;
};

class StringInput : public Input {
 public:
  explicit StringInput(std::string text) : text_(std::move(text)) {}
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  std::string text_;
  std::size_t offset_ = 0;
};

class StringOutput : public Output {
 public:
  void write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

// Collects output in a block and hands it on when full and at flush().
class Writer {
 public:
  static constexpr std::size_t kBlock = 1 << 16;
  explicit Writer(Output& out) : out_(out), block_(kBlock) {}
  // Room for `size` bytes (at most kBlock) at the returned pointer; advance()
  // with the end of what was written there.
  char* room(std::size_t size) {
    if (used_ + size > block_.size()) flush();
    return block_.data() + used_;
  }
  void advance(const char* end) { used_ = static_cast<std::size_t>(end - block_.data()); }
  void append(std::string_view bytes);
  void flush();

 private:
  Output& out_;
  Block block_;
  std::size_t used_ = 0;
};

// One line of input, its line ending (LF or CR LF) removed. A line of
// kMaxLineBytes bytes or fewer (its LF apart) is held whole, wherever the
// reads fall; a longer one is not: `text` is its first kKeptBytes, `characters`
// its whole length in characters (UTF-8 code points), and `cut` is true.
struct Line {
  std::string_view text;
  std::size_t number = 0;
  std::size_t characters = 0;
  bool cut = false;
};

class LineReader {
 public:
  static constexpr std::size_t kBlock = 1 << 16;
  static constexpr std::size_t kKeptBytes = 256;
  static constexpr std::size_t kMaxLineBytes = kBlock - 1;
  explicit LineReader(Input& in) : in_(in), block_(kBlock) {}
  // The next line, valid until the next call; false at the end of input. A
  // UTF-8 byte-order mark at the very start is skipped.
  bool next(Line& line) { return take(line, true); }
  // The next line if it is at hand without reading more, which may wait for a
  // stream that comes slowly; false otherwise, or at the end.
  bool nextAtHand(Line& line) { return take(line, false); }
  // Whether a whole line, or the end of input, is at hand without reading.
  bool atHand() const noexcept;

 private:
  bool take(Line& line, bool mayRead);
  bool fill();  // reads more after the unread bytes; false at the end
  void skipRestOfLongLine(Line& line);

  Input& in_;
  Block block_;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t lineNumber_ = 0;
  bool started_ = false;
  bool atEnd_ = false;
  std::string kept_;
};

}  // namespace orvanel::cli
