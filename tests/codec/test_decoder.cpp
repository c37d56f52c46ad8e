#include <orvanel/window/decoder.h>

#include <gtest/gtest.h>

#include <random>

#include <orvanel/window/convert.h>
#include <orvanel/window/encoder.h>
#include <orvanel/window/errors.h>
#include "codec/text.h"
#include "tests/codec/expect_refusal.h"
#include "tests/reference/reference_codec.h"

using namespace orvanel::window;

namespace orvanel {
namespace {

// The 96 bits of the first example: header 8, filter 3, partition 3, company 24, item 20 and
// serial 38.
constexpr std::u16string_view kExampleBits =
    u"001100000011010000000001001100011100100001100001011011100100000000010001001010101000"
    u"100000000001";

struct Expected {
  std::u16string_view epc, header, filter, partition, company, item, serial, urn;
};

// The header stays hexadecimal and the filter stays bits; the rest become decimal without leading
// zeros. Partition moves the border between company and item: at 5 company has 24 bits, the first
// two of them 0 in the third example, hence 4194303 (22 ones). At 0 it has 40 bits and leaves 4
// for the item, hence 15.
constexpr Expected kExamples[] = {
    {u"30340131C8616E40112A8801", u"30", u"001", u"5", u"19570", u"99769", u"288000001",
     u"19570.99769.288000001"},
    {u"30340131c8616e40112a8801", u"30", u"001", u"5", u"19570", u"99769", u"288000001",
     u"19570.99769.288000001"},
    {u"3034FFFFFFFFFFFFFFFFFFFF", u"30", u"001", u"5", u"4194303", u"1048575", u"274877906943",
     u"4194303.1048575.274877906943"},
    {u"3020FFFFFFFFFFFFFFFFFFFF", u"30", u"001", u"0", u"274877906943", u"15", u"274877906943",
     u"274877906943.15.274877906943"},
    {u"000000000000000000000000", u"00", u"000", u"0", u"0", u"0", u"0", u"0.0.0"},
};

TEST(Decoder, SplitsTheFields) {
  for (const auto& x : kExamples) {
    SCOPED_TRACE(toUtf8(x.epc));
    DecoderOutputs out;
    // A marker, to show that a successful decode clears the working bits.
    out.workingBits = u"stale";
    ASSERT_TRUE(Decode(x.epc, out));
    EXPECT_EQ(out.header, x.header);
    EXPECT_EQ(out.filter, x.filter);
    EXPECT_EQ(out.partition, x.partition);
    EXPECT_EQ(out.company, x.company);
    EXPECT_EQ(out.item, x.item);
    EXPECT_EQ(out.serial, x.serial);
    EXPECT_EQ(out.urn, x.urn);
    EXPECT_EQ(out.bitsDisplay, HexStrToBitStr(x.epc));
    EXPECT_TRUE(out.workingBits.empty());
  }
  DecoderOutputs out;
  Decode(kExamples[0].epc, out);
  // Compared with a literal, because the loop's expected bits come from HexStrToBitStr and would
  // share a mistake made there.
  EXPECT_EQ(out.bitsDisplay, kExampleBits);
}

TEST(Decoder, WrongLengthDoesNothing) {
  // Lengths 23, 25 and 0 return false without throwing.
  for (const auto epc : {u"30340131C8616E40112A880", u"30340131C8616E40112A88011", u""}) {
    DecoderOutputs out;
    out.header = u"kept";
    EXPECT_FALSE(Decode(epc, out));
    EXPECT_EQ(out.header, u"kept");
    EXPECT_TRUE(out.bitsDisplay.empty());
  }
}

TEST(Decoder, BadCharacterLeavesTheVisibleOutputs) {
  struct Case {
    std::u16string_view epc, offending;
    // Digits are converted in pairs and the bits gathered as they go: a bad last pair leaves 22
    // digits, or 88 bits, and a bad third pair leaves 16.
    std::size_t workingBits;  // bits of the pairs before the bad one
  } const cases[] = {
      {u"30340131C8616E40112A880G", u"$G", 88},
      {u"30340131C8616E40112A88 1", u"$ ", 88},
      {u"3034XY31C8616E40112A8801", u"$Y", 16},  // a pair is read right to left
      {u"G034XY31C8616E40112A8801", u"$G", 0},
  };
  for (const auto& c : cases) {
    DecoderOutputs out;
    // A good decode first, so there are visible outputs for the failing one to preserve.
    Decode(kExamples[0].epc, out);
    const DecoderOutputs before = out;
    out.workingBits = u"previous";
    SCOPED_TRACE(toUtf8(c.epc));
    if (const auto e = testing::thrown<ConversionError>([&] { Decode(c.epc, out); })) {
      EXPECT_EQ(e->offendingText(), c.offending);
    }
    EXPECT_EQ(out.bitsDisplay, before.bitsDisplay);
    EXPECT_EQ(out.urn, before.urn);
    EXPECT_EQ(out.header, before.header);
    // When the first pair fails, no bits have been stored yet, so even the old working bits
    // remain.
    if (c.workingBits == 0) {
      EXPECT_EQ(out.workingBits, u"previous");
    } else {
      EXPECT_EQ(out.workingBits, HexStrToBitStr(c.epc.substr(0, c.workingBits / 4)));
    }
  }
}

TEST(Decoder, PartitionSevenShowsNoNumbers) {
  DecoderOutputs out;
  Decode(kExamples[0].epc, out);
  testing::expectRefusal([&] { Decode(u"303C0131C8616E40112A8801", out); },
                         InputRefusal::PartitionOutOfRange, {}, 7);
  EXPECT_EQ(out.header, u"30");
  EXPECT_EQ(out.filter, u"001");
  EXPECT_EQ(out.partition, u"7");
  EXPECT_EQ(out.bitsDisplay, HexStrToBitStr(u"303C0131C8616E40112A8801"));
  EXPECT_TRUE(out.company.empty() && out.item.empty() && out.serial.empty() && out.urn.empty());
}

std::u16string randomDigits(std::mt19937& rng, int count) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::u16string s;
  for (int i = 0; i < count; ++i) s += static_cast<char16_t>(u'0' + digit(rng));
  return s;
}

TEST(Decoder, EveryEncodedDigitInputDecodesBack) {
  std::mt19937 rng(96);
  for (int i = 0; i < 3000; ++i) {
    // Partitions 4, 5 and 6 in turn have room for any six-digit company and five-digit item; at 3
    // the item has 14 bits, so 99999 would be refused.
    EncoderState state;
    state.inputs = {
        randomDigits(rng, 12), randomDigits(rng, 9), IntToText(4 + i % 3), u"30", u"001", u"0"};
    std::vector<std::u16string> list;
    ASSERT_TRUE(GenerateOne(state, appendTo(list)));
    DecoderOutputs out;
    ASSERT_TRUE(Decode(list.at(0), out));
    const auto& in = state.inputs;
    // The round trip through an integer drops leading zeros, as the decoder does: 019570 becomes
    // 19570. The twelfth digit is not in the EPC and so is not compared.
    ASSERT_EQ(out.company, IntToText(TextToInt(in.upc.substr(0, 6)))) << toUtf8(in.upc);
    ASSERT_EQ(out.item, IntToText(TextToInt(in.upc.substr(6, 5)))) << toUtf8(in.upc);
    ASSERT_EQ(out.serial, IntToText(TextToInt(in.serial)));
    ASSERT_EQ(out.partition, in.partition);
    ASSERT_EQ(out.urn, state.urn);
  }
}

// The integer decoder against the text-by-text one: random EPCs of either case
// with a bad character now and then, partition 7 among them, each decode
// starting from what the previous one left.
TEST(Decoder, DoesWhatTheTextByTextDecoderDoes) {
  constexpr std::u16string_view kDigits = u"0123456789ABCDEFabcdef";
  // Characters that loose digit tests let through: U+0660 and U+FF10 are zeros in other scripts or
  // widths, and the low byte of U+0130 is that of an ASCII 0.
  constexpr std::u16string_view kOthers = u"G g-x\u0660\uFF10\u0130";
  std::mt19937 rng(2496);
  std::uniform_int_distribution<std::size_t> digit(0, kDigits.size() - 1);
  std::uniform_int_distribution<std::size_t> other(0, kOthers.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  DecoderOutputs outputs;
  outputs.workingBits = u"stale";
  for (int i = 0; i < 20000; ++i) {
    std::u16string epc;
    // About one text in twenty gets a length from 0 to 29; the others have 24, so that most get
    // past the length check.
    const std::size_t length = percent(rng) < 5 ? static_cast<std::size_t>(percent(rng) % 30) : 24;
    while (epc.size() < length) {
      // At 2 in 100 per character, about four in ten full-length texts hold a bad one.
      epc += percent(rng) < 2 ? kOthers[other(rng)] : kDigits[digit(rng)];
    }
    const auto codec = reference::run(reference::Implementation::Codec, epc, outputs);
    const auto text = reference::run(reference::Implementation::Reference, epc, outputs);
    ASSERT_EQ(reference::difference(codec, text), "") << toUtf8(epc);
    // Carrying the outputs over also compares what each decoder leaves untouched after a failure.
    outputs = text.outputs;
  }
}

}  // namespace
}  // namespace orvanel
