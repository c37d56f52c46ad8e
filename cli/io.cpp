#include "io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "quote.h"

namespace orvanel::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string failure(std::string_view what, const std::string& name) {
  return std::string(what) + " " + name + ": " + std::strerror(errno);
}

std::string_view withoutCarriageReturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

}  // namespace

std::size_t FdInput::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw IoError(failure("cannot read", name_));
  }
}

bool FdInput::waiting() const {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;  // a file, an error or the end is not waited for
}

void FdOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EPIPE) {
      throw BrokenPipe{};
    } else if (errno != EINTR) {
      throw IoError(failure("cannot write", name_));
    }
  }
}

std::size_t StringInput::read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, text_.size() - offset_);
  std::memcpy(buffer, text_.data() + offset_, n);
  offset_ += n;
  return n;
}

void Writer::append(std::string_view bytes) {
  if (bytes.size() >= block_.size()) {  // handed on as it is, not copied block by block
    flush();
    out_.write(bytes);
    return;
  }
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), block_.size());
    char* at = room(n);
    std::memcpy(at, bytes.data(), n);
    advance(at + n);
    bytes.remove_prefix(n);
  }
}

void Writer::flush() {
  if (used_ == 0) return;
  const std::size_t used = std::exchange(used_, 0);
  out_.write({block_.data(), used});
}

bool LineReader::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(block_.data(), block_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t n = in_.read(block_.data() + end_, block_.size() - end_);
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::take(Line& line, bool mayRead) {
  if (!started_) {
    if (!mayRead) return false;
    started_ = true;
    while (end_ - begin_ < kByteOrderMark.size() && fill()) {
    }
    if (std::string_view(block_.data(), end_).starts_with(kByteOrderMark)) {
      begin_ += kByteOrderMark.size();
    }
  }
  for (;;) {
    const char* start = block_.data() + begin_;
    const std::size_t pending = end_ - begin_;
    if (const auto* newline = static_cast<const char*>(std::memchr(start, '\n', pending))) {
      const auto length = static_cast<std::size_t>(newline - start);
      begin_ += length + 1;
      line = {withoutCarriageReturn({start, length}), ++lineNumber_};
      return true;
    }
    if (!mayRead && !atEnd_) return false;
    // A line is held whole while it fits in the block: only one that fills it is cut, wherever
    // the reads fell (fill moves what is pending to the block's start first).
    if (pending >= block_.size()) {
      skipRestOfLongLine(line);
      return true;
    }
    if (!fill()) {
      if (begin_ == end_) return false;
      const std::string_view rest(block_.data() + begin_, end_ - begin_);
      begin_ = end_;
      line = {withoutCarriageReturn(rest), ++lineNumber_};
      return true;
    }
  }
}

bool LineReader::atHand() const noexcept {
  return atEnd_ ||
         (started_ && std::memchr(block_.data() + begin_, '\n', end_ - begin_) != nullptr);
}

void LineReader::skipRestOfLongLine(Line& line) {
  kept_.assign(block_.data() + begin_, kKeptBytes);
  CharacterCounter characters;
  char last = 0;
  for (;;) {
    const std::string_view pending(block_.data() + begin_, end_ - begin_);
    const std::size_t newline = pending.find('\n');
    const std::string_view part = pending.substr(0, newline);
    characters.add(part);
    if (!part.empty()) last = part.back();
    if (newline != std::string_view::npos) {
      begin_ += newline + 1;
      break;
    }
    begin_ = end_;
    if (!fill()) break;
  }
  line = {kept_, ++lineNumber_, characters.total() - (last == '\r' ? 1 : 0), true};
}

}  // namespace orvanel::cli
