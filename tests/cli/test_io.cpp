/*
 * Exercises line reading and block-buffered writing through in-memory inputs and outputs, so that
 * the tests decide how bytes are split between calls. The reading tests wrap a text in an Input,
 * drain it through a LineReader and compare the lines with their numbers, character counts and cut
 * marks. The writing tests let a Writer pass its blocks to an Output that keeps each write as its
 * own string, so that both the bytes and their grouping can be checked. The last test sends
 * records through a RecordPrinter on top of such a Writer.
 */
#include "cli/io.h"

#include "cli/common.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvanel::cli {
namespace {

// Owns its text, so a line can still be compared after the reader has moved on. The stream
// operator is what a failed comparison prints.
struct Read {
  std::string text;
  std::size_t number, characters;
  bool cut;
  friend bool operator==(const Read&, const Read&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Read& r) {
    return os << r.number << ":'" << r.text << "' " << r.characters << (r.cut ? " cut" : "");
  }
};

// Hands out its text a few bytes at a time, as a pipe may.
class TrickleInput : public Input {
 public:
  TrickleInput(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  // Returns the smallest of the room, the step and what is left: 5 bytes at step 2 come as 2, 2, 1
  // and then 0, which tells the reader that the input has ended.
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size() - offset_});
    std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t step_, offset_ = 0;
};

std::vector<Read> readAll(Input& in) {
  LineReader reader(in);
  std::vector<Read> lines;
  Line line;
  while (reader.next(line)) {
    lines.push_back({std::string(line.text), line.number, line.characters, line.cut});
  }
  return lines;
}

TEST(LineReader, SplitsLinesWhateverTheReadSizes) {
  // The expected lines follow from four rules: the leading mark is dropped, CR LF ends a line as
  // LF does, an empty line still takes a number, and the last line needs no line end.
  const std::string text =
      "\xEF\xBB\xBF"
      "ab\r\n\ncd\nlast";
  const std::vector<Read> expected = {
      {"ab", 1, 0, false}, {"", 2, 0, false}, {"cd", 3, 0, false}, {"last", 4, 0, false}};
  // Steps of 1 and 2 split both the three-byte mark and the CR LF pair, 3 splits just the pair,
  // and 7 stops exactly after the first line end (3 + 2 + 2 bytes).
  for (const std::size_t step : {1, 2, 3, 7, 1 << 20}) {
    SCOPED_TRACE(step);
    TrickleInput in(text, step);
    EXPECT_EQ(readAll(in), expected);
  }
}

TEST(LineReader, ByteOrderMarkOnlyAtTheStart) {
  StringInput in("x\n\xEF\xBB\xBFy\n");
  const auto lines = readAll(in);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "\xEF\xBB\xBFy");
  // Two of the mark's three bytes are not a mark: they must come out as text at the end of input,
  // not be held back or dropped.
  StringInput partial("\xEF\xBB");
  EXPECT_EQ(readAll(partial), (std::vector<Read>{{"\xEF\xBB", 1, 0, false}}));
}

// An input of any length that is never held: `length` bytes of one value.
class EndlessInput : public Input {
 public:
  EndlessInput(std::size_t length, char byte, std::string tail)
      : remaining_(length), byte_(byte), tail_(std::move(tail)) {}
  // A single read does not mix the run with the tail. Once the tail has been erased, n is 0 and
  // the input has ended.
  std::size_t read(char* buffer, std::size_t size) override {
    if (remaining_ > 0) {
      const std::size_t n = std::min(size, remaining_);
      std::memset(buffer, byte_, n);
      remaining_ -= n;
      return n;
    }
    const std::size_t n = std::min(size, tail_.size());
    std::memcpy(buffer, tail_.data(), n);
    tail_.erase(0, n);
    return n;
  }

 private:
  std::size_t remaining_;
  char byte_;
  std::string tail_;
};

TEST(LineReader, LongLinesAreCutAndCounted) {
  EndlessInput in(1000000000, 'F', "\r\nnext\n");
  LineReader reader(in);
  Line line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_TRUE(line.cut);
  EXPECT_EQ(line.characters, 1000000000u);
  EXPECT_EQ(line.text, std::string(LineReader::kKeptBytes, 'F'));
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line.text, "next");
  EXPECT_EQ(line.number, 2u);
  EXPECT_FALSE(reader.next(line));
}

// A line up to the limit is read whole wherever the reads of a block fall in it, and only a
// longer one is cut: lines of every length that matters, starting anywhere about a block's edge.
TEST(LineReader, LinesUpToTheLimitAreWholeWhereverTheBlocksFall) {
  constexpr std::size_t kBlock = LineReader::kBlock, kMax = LineReader::kMaxLineBytes;
  for (const std::size_t length :
       {std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{384},
        std::size_t{5000}, kMax - 1, kMax, kMax + 1}) {
    // The filler is start - 1 bytes and a line end, so the tested line begins at offset start.
    // Length 256 from kBlock - 256 ends right at the block's edge; the last start puts the line's
    // middle on the second edge.
    for (const std::size_t start :
         {std::size_t{1}, std::size_t{2}, kBlock - 384, kBlock - 257, kBlock - 256, kBlock - 1,
          kBlock, kBlock + 1, 2 * kBlock - length / 2}) {
      SCOPED_TRACE("length " + std::to_string(length) + " from " + std::to_string(start));
      const std::string line(length, 'B');
      const std::string text = std::string(start - 1, 'a') + "\n" + line + "\nend\n";
      for (const std::size_t step : {std::size_t{1} << 20, std::size_t{4093}}) {
        TrickleInput in(text, step);
        const auto lines = readAll(in);
        ASSERT_EQ(lines.size(), 3u);
        // An uncut line reports 0 characters; the count is filled in just for a cut one.
        if (length <= kMax) {
          EXPECT_EQ(lines[1], (Read{line, 2, 0, false}));
        } else {
          EXPECT_EQ(lines[1], (Read{std::string(LineReader::kKeptBytes, 'B'), 2, length, true}));
        }
        EXPECT_EQ(lines[2], (Read{"end", 3, 0, false}));
      }
    }
  }
}

TEST(LineReader, LongLinesCountCharactersNotBytes) {
  std::string text;
  // The first line's characters begin at even offsets, the second's at odd ones (from 80001), so
  // an edge of either parity can split a character, which must still count once.
  for (int i = 0; i < 40000; ++i) text += "\xC3\xA9";  // more than a block
  StringInput in(text + "\n" + text);
  const auto lines = readAll(in);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_TRUE(l.cut);
    EXPECT_EQ(l.characters, 40000u);
  }
}

class FailingOutput : public Output {
 public:
  void write(std::string_view bytes) override {
    // Recorded before the throw, so a failed write is visible in the list too.
    writes.push_back(std::string(bytes));
    if (fail) throw IoError("cannot write out: disk full");
  }
  std::vector<std::string> writes;
  bool fail = false;
};

TEST(Writer, HandsOnFullBlocksAndLargePiecesWholeAndTheRestAtFlush) {
  FailingOutput out;
  Writer writer(out);
  writer.append("x");
  // With x held, the a's still fit, but the b's would make kBlock + 1 bytes, so the held part goes
  // out first. The c's then fill the block exactly, and it stays held until the next append.
  for (int i = 0; i < 3; ++i) writer.append(std::string(Writer::kBlock / 2, char('a' + i)));
  ASSERT_EQ(out.writes.size(), 1u);  // the block the b's did not fit in
  EXPECT_EQ(out.writes[0], "x" + std::string(Writer::kBlock / 2, 'a'));
  writer.append(std::string(Writer::kBlock + 10, 'd'));  // after what is held, and not copied
  ASSERT_EQ(out.writes.size(), 3u);
  EXPECT_EQ(out.writes[1],
            std::string(Writer::kBlock / 2, 'b') + std::string(Writer::kBlock / 2, 'c'));
  EXPECT_EQ(out.writes[2], std::string(Writer::kBlock + 10, 'd'));
  // The large piece went straight through, so nothing is held and flush makes no write.
  writer.flush();
  EXPECT_EQ(out.writes.size(), 3u);
  out.fail = true;
  writer.append("b");
  EXPECT_THROW(writer.flush(), IoError);
  EXPECT_NO_THROW(writer.flush());  // what failed is not written twice
}

// Each format's special characters, alone and at every place in values longer
// than a machine word, next to bytes that are special only to another format.
TEST(RecordPrinter, EscapesEachFormatsSpecialsWhereverTheyStand) {
  const std::string_view columns[] = {"a", "b"};
  struct Case {
    Format format;
    std::string value, written;
  };
  // The specials stand at offsets such as 4, 8, 10 and 15, inside and at the ends of eight-byte
  // words. CSV quotes the whole value and doubles inner quotes; JSON writes control bytes as four
  // uppercase hex digits.
  const Case cases[] = {
      {Format::Tsv, "back\\slash", "back\\\\slash"},
      {Format::Tsv, "0123456789abcde\t", "0123456789abcde\\t"},
      {Format::Tsv, "0123456789\tx\n\rz", "0123456789\\tx\\n\\rz"},
      {Format::Tsv, "012345678,\"\x01{}", "012345678,\"\x01{}"},
      {Format::Tsv, "012\\456789abcdef0123", "012\\\\456789abcdef0123"},
      {Format::Csv, "0123456789abcdef0\"23", "\"0123456789abcdef0\"\"23\""},
      {Format::Csv, "0123456789abcd,", "\"0123456789abcd,\""},
      {Format::Csv, "01234567\"89", "\"01234567\"\"89\""},
      {Format::Csv, "01234567\\\t\x01", "01234567\\\t\x01"},
      {Format::Json, "01234567\\", "01234567\\\\"},
      {Format::Json, "0123456789\x1f", "0123456789\\u001F"},
      {Format::Json, "0123456789abcdef,\t", "0123456789abcdef,\\u0009"},
  };
  for (const auto& c : cases) {
    FailingOutput out;
    Writer writer(out);
    RecordPrinter printer(writer, c.format, columns);
    const std::string_view values[] = {"x", c.value};
    printer.print(values);
    writer.flush();
    ASSERT_FALSE(out.writes.empty());
    // Just the value's written form is searched for, since what surrounds it differs by format.
    const std::string& line = out.writes.back();
    EXPECT_NE(line.find(c.written), std::string::npos) << line << " lacks " << c.written;
  }
}

}  // namespace
}  // namespace orvanel::cli
