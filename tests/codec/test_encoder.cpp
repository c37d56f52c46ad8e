#include <orvanel/window/encoder.h>

#include <gtest/gtest.h>

#include <random>

#include <orvanel/window/convert.h>
#include <orvanel/window/errors.h>
#include "codec/text.h"
#include "tests/codec/expect_refusal.h"
#include "tests/reference/reference_codec.h"

using namespace orvanel::window;

namespace orvanel {
namespace {

// The encode tab's defaults.
EncoderState defaults() {
  EncoderState state;
  // In order: product code, serial, partition, header, filter and quantity. The code's twelve
  // characters are the company 019570, the item 99769 and the check digit 6. The quantity is 0, so
  // a batch test has to set its own.
  state.inputs = {u"019570997696", u"288000001", u"5", u"30", u"001", u"0"};
  return state;
}

// Found by plain lookup from the code in this namespace. EXPECT_EQ compares inside its own
// namespace and would not look into an unnamed one, so the tests compare inside EXPECT_TRUE.
bool operator==(const EncodeBitFields& a, const EncodeBitFields& b) {
  return a.header == b.header && a.filter == b.filter && a.partition == b.partition &&
         a.company == b.company && a.item == b.item && a.serial == b.serial;
}

// Covers the six inputs as well as the retained results. A member added to the state must be added
// here too, or the tests that expect nothing to change would not notice it.
bool sameState(const EncoderState& a, const EncoderState& b) {
  const auto& x = a.inputs;
  const auto& y = b.inputs;
  return x.upc == y.upc && x.serial == y.serial && x.partition == y.partition &&
         x.header == y.header && x.filter == y.filter && x.quantity == y.quantity &&
         a.itemReference == b.itemReference && a.bits == b.bits && a.urn == b.urn;
}

// Retained results set to markers, to see which ones a failed run rewrote.
EncoderState withMarkers(EncoderState state) {
  state.itemReference = u"old";
  state.bits = {u"old", u"old", u"old", u"old", u"old", u"old"};
  state.urn = u"old";
  return state;
}

TEST(Encoder, DefaultsGiveTheWorkedExample) {
  EncoderState state = defaults();
  std::vector<std::u16string> list;
  ASSERT_TRUE(GenerateOne(state, appendTo(list)));
  EXPECT_EQ(list, std::vector<std::u16string>{u"30340131C8616E40112A8801"});
  EXPECT_EQ(state.urn, u"19570.99769.288000001");
  EXPECT_EQ(state.itemReference, u"99769");
  // The widths are 8, 3, 3, 24, 20 and 38, together 96 bits or 24 hexadecimal digits. The company
  // is padded from 15 significant bits to 24.
  const EncodeBitFields expected{u"00110000",
                                 u"001",
                                 u"101",
                                 u"000000000100110001110010",
                                 u"00011000010110111001",
                                 u"00000000010001001010101000100000000001"};
  EXPECT_TRUE(state.bits == expected);
  EXPECT_EQ(state.inputs.serial, u"288000001");  // generating does not advance
}

TEST(Encoder, WorkedExamplesByPartitionAndSerial) {
  struct Case {
    // Partition changes the second byte, which holds filter, partition and two company bits: 001
    // 101 00 is 34, 001 110 00 is 38 and 001 100 00 is 30. It also moves the border between
    // company and item, while the serial keeps the last 38 bits, so the final digits agree for
    // equal serials.
    std::u16string_view partition, serial, epc;
  } const cases[] = {
      {u"5", u"288000001", u"30340131C8616E40112A8801"},
      {u"5", u"288000002", u"30340131C8616E40112A8802"},
      {u"6", u"288000001", u"3038131C80616E40112A8801"},
      {u"4", u"288000001", u"3030002639616E40112A8801"},
      {u" +5", u"288000001", u"30340131C8616E40112A8801"},  // any integer text
  };
  for (const auto& c : cases) {
    EncoderState state = defaults();
    state.inputs.partition = c.partition;
    state.inputs.serial = c.serial;
    std::vector<std::u16string> list;
    GenerateOne(state, appendTo(list));
    EXPECT_EQ(list, std::vector<std::u16string>{std::u16string(c.epc)}) << toUtf8(c.partition);
  }
}

TEST(Encoder, WrongLengthsDoNothing) {
  struct Case {
    // Product codes of 11 and 13 characters, then serials of 8 and 0; twelve and nine are
    // required.
    std::u16string_view upc, serial;
  } const cases[] = {{u"01957099769", u"288000001"},
                     {u"0195709976961", u"288000001"},
                     {u"019570997696", u"28800000"},
                     {u"019570997696", u""}};
  for (const auto& c : cases) {
    EncoderState state = withMarkers(defaults());
    state.inputs.upc = c.upc;
    state.inputs.serial = c.serial;
    // More than zero, so that the batch has something to do and stops because of the lengths, not
    // the quantity.
    state.inputs.quantity = u"3";
    // Taken after the markers and inputs are set, so the comparison covers both.
    const EncoderState before = state;
    std::vector<std::u16string> list;
    EXPECT_FALSE(GenerateOne(state, appendTo(list)));
    GenerateBatch(state, appendTo(list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(sameState(state, before));
  }
}

TEST(Encoder, CheckDigitIsNeitherUsedNorVerified) {
  EncoderState state = defaults();
  // X would fail a conversion to a number, so getting the default EPC shows that the twelfth
  // character counts toward the length alone.
  state.inputs.upc = u"01957099769X";
  std::vector<std::u16string> list;
  GenerateOne(state, appendTo(list));
  EXPECT_EQ(list, std::vector<std::u16string>{u"30340131C8616E40112A8801"});
}

TEST(Encoder, BatchAdvancesTheSerial) {
  EncoderState state = defaults();
  state.inputs.quantity = u"3";
  std::vector<std::u16string> list;
  GenerateBatch(state, appendTo(list));
  EXPECT_EQ(list,
            (std::vector<std::u16string>{u"30340131C8616E40112A8801", u"30340131C8616E40112A8802",
                                         u"30340131C8616E40112A8803"}));
  // The serial moves on after each line, the last included, so the input is one ahead of the URN,
  // which still describes the last EPC made.
  EXPECT_EQ(state.inputs.serial, u"288000004");
  EXPECT_EQ(state.urn, u"19570.99769.288000003");

  // The quantity is still 3 and lines are added to those already there: 288000004 to 288000006,
  // leaving 288000007 as the next serial.
  GenerateBatch(state, appendTo(list));  // a second batch continues
  EXPECT_EQ(list.back(), u"30340131C8616E40112A8806");
  EXPECT_EQ(state.inputs.serial, u"288000007");
}

TEST(Encoder, BatchQuantityRules) {
  EncoderState state = defaults();
  std::vector<std::u16string> list;
  // Zero and negative quantities are valid integers that ask for no EPC, so there is no error and
  // the serial stays.
  for (const auto quantity : {u"0", u"-2"}) {
    state.inputs.quantity = quantity;
    GenerateBatch(state, appendTo(list));
  }
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(state.inputs.serial, u"288000001");

  // An empty quantity is not taken as zero: it fails to convert, and the message quotes the empty
  // text.
  state.inputs.quantity = u"";
  if (const auto e =
          testing::thrown<ConversionError>([&] { GenerateBatch(state, appendTo(list)); })) {
    EXPECT_STREQ(e->what(), "'' is not a valid integer value");
  }
}

// A failed run leaves what it had written and no line.
TEST(Encoder, ConversionErrorLeavesFieldsWrittenSoFar) {
  struct Case {
    const char* name;
    std::u16string_view upc, serial, partition, offending;
    // A bad partition stops the run after the item reference, header and filter, hence 3. Each
    // later field adds one, up to 6 for a bad serial.
    std::size_t rewritten;  // retained results rewritten, in the order of preparation
  } const cases[] = {
      {"partition", u"019570997696", u"288000001", u"5a", u"5a", 3},
      {"company", u"01957a997696", u"288000001", u"5", u"01957a", 4},
      {"item", u"0195709x7696", u"288000001", u"5", u"9x769", 5},
      {"serial", u"019570997696", u"28800000a", u"5", u"28800000a", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderState state = withMarkers(defaults());
    state.inputs.upc = c.upc;
    state.inputs.serial = c.serial;
    state.inputs.partition = c.partition;
    std::vector<std::u16string> list;
    if (const auto e =
            testing::thrown<ConversionError>([&] { GenerateOne(state, appendTo(list)); })) {
      EXPECT_EQ(e->offendingText(), c.offending);
    }
    // The order in which the run writes its results. The item reference is stored as text before
    // it is converted, so it comes first and is rewritten even when the item is what fails.
    const std::u16string* order[] = {&state.itemReference,  &state.bits.header,  &state.bits.filter,
                                     &state.bits.partition, &state.bits.company, &state.bits.item,
                                     &state.bits.serial};
    for (std::size_t i = 0; i < std::size(order); ++i) {
      // Checks both directions: for the bad item, entries 0 to 4 must have changed and entries 5
      // and 6 must still hold the marker. Reordering the preparation in the encoder breaks this.
      EXPECT_EQ(*order[i] != u"old", i < c.rewritten) << "field " << i;
    }
    // The URN needs the numbers of all the fields, so a conversion error leaves the old one.
    EXPECT_EQ(state.urn, u"old");
    EXPECT_TRUE(list.empty());
  }
}

TEST(Encoder, FailedBatchAppendsNothingAndKeepsTheSerial) {
  EncoderState state = defaults();
  state.inputs.upc = u"0195709x7696";
  state.inputs.quantity = u"5";
  std::vector<std::u16string> list;
  // The item fails in the batch's first run, before the serial has been moved on.
  EXPECT_THROW(GenerateBatch(state, appendTo(list)), ConversionError);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(state.inputs.serial, u"288000001");
}

// Every refusal of the encoder, with its kind, field and value. None appends
// a line; those found before the fields are prepared leave the state as it
// was, retained results and the serial input included.
TEST(Encoder, RefusalsByKindFieldAndValue) {
  enum Run { One, Batch };
  struct Case {
    const char* name;
    std::u16string_view upc, serial, partition, quantity;
    Run run;
    InputRefusal kind;
    NumberField field;
    std::int64_t value, maximum;
    bool unchanged;
  } const cases[] = {
      // A partition without a row in the table: 0 to 6 only.
      {"partition 7",
       u"019570997696",
       u"288000001",
       u"7",
       u"2",
       One,
       InputRefusal::PartitionOutOfRange,
       {},
       7,
       6,
       true},
      {"partition 7 batch",
       u"019570997696",
       u"288000001",
       u"7",
       u"2",
       Batch,
       InputRefusal::PartitionOutOfRange,
       {},
       7,
       6,
       true},
      {"partition -1",
       u"019570997696",
       u"288000001",
       u"-1",
       u"2",
       One,
       InputRefusal::PartitionOutOfRange,
       {},
       -1,
       6,
       true},
      {"partition -1 batch",
       u"019570997696",
       u"288000001",
       u"-1",
       u"2",
       Batch,
       InputRefusal::PartitionOutOfRange,
       {},
       -1,
       6,
       true},
      {"partition 100",
       u"019570997696",
       u"288000001",
       u"100",
       u"2",
       One,
       InputRefusal::PartitionOutOfRange,
       {},
       100,
       6,
       true},
      {"partition 100 batch",
       u"019570997696",
       u"288000001",
       u"100",
       u"2",
       Batch,
       InputRefusal::PartitionOutOfRange,
       {},
       100,
       6,
       true},
      {"partition $7",
       u"019570997696",
       u"288000001",
       u"$7",
       u"2",
       One,
       InputRefusal::PartitionOutOfRange,
       {},
       7,
       6,
       true},
      {"partition $7 batch",
       u"019570997696",
       u"288000001",
       u"$7",
       u"2",
       Batch,
       InputRefusal::PartitionOutOfRange,
       {},
       7,
       6,
       true},
      // Numbers outside their field's bits, named by field.
      {"item for partition 0", u"019570997696", u"288000001", u"0", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::ItemReference, 99769, 15, false},
      {"item for partition 3", u"019570997696", u"288000001", u"3", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::ItemReference, 99769, 16383, false},
      {"negative company", u"-19570997696", u"288000001", u"5", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::CompanyPrefix, -19570, 16777215, false},
      {"negative item", u"019570-97696", u"288000001", u"5", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::ItemReference, -9769, 1048575, false},
      {"negative serial", u"019570997696", u"-00000001", u"5", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::Serial, -1, 274877906943, false},
      {"serial $FFFFFFFF", u"019570997696", u"$FFFFFFFF", u"5", u"1", One,
       InputRefusal::FieldOutOfRange, NumberField::Serial, -1, 274877906943, false},
      // A batch past the last nine-digit serial is refused whole.
      {"batch past 999999999",
       u"019570997696",
       u"999999998",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchPastLastSerial,
       {},
       999999998,
       999999999,
       true},
      // A batch writes each next serial as plain decimal text: unless that text
      // has nine digits, the next run's length check would end the batch in
      // silence.
      {"batch from +12345678",
       u"019570997696",
       u"+12345678",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchSerialNotNineDigits,
       {},
       12345678,
       999999999,
       true},
      {"batch from ' 12345678'",
       u"019570997696",
       u" 12345678",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchSerialNotNineDigits,
       {},
       12345678,
       999999999,
       true},
      {"batch from $0000001F",
       u"019570997696",
       u"$0000001F",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchSerialNotNineDigits,
       {},
       31,
       999999999,
       true},
      {"batch from 000000005",
       u"019570997696",
       u"000000005",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchSerialNotNineDigits,
       {},
       5,
       999999999,
       true},
      {"batch from +99999998",
       u"019570997696",
       u"+99999998",
       u"5",
       u"3",
       Batch,
       InputRefusal::BatchSerialNotNineDigits,
       {},
       99999998,
       999999999,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderState state = withMarkers(defaults());
    state.inputs.upc = c.upc;
    state.inputs.serial = c.serial;
    state.inputs.partition = c.partition;
    state.inputs.quantity = c.quantity;
    const EncoderState before = state;
    std::vector<std::u16string> list;
    const auto error = testing::expectRefusal(
        [&] {
          c.run == Batch ? GenerateBatch(state, appendTo(list))
                         : void(GenerateOne(state, appendTo(list)));
        },
        c.kind, c.field, c.value);
    if (error) {
      EXPECT_EQ(error->details().maximum, c.maximum);
    }
    if (error && c.kind == InputRefusal::BatchSerialNotNineDigits) {
      EXPECT_EQ(error->details().text, c.serial);
    }
    EXPECT_TRUE(list.empty());
    if (c.unchanged) {
      EXPECT_TRUE(sameState(state, before));
    }
  }
}

TEST(Encoder, RefusedBatchesStillMakeWhatTheyCan) {
  // One EPC asks for no next serial, so a serial that cannot start a batch
  // still generates alone.
  for (const auto serial : {u"+12345678", u" 12345678", u"$0000001F", u"000000005", u"+99999998"}) {
    EncoderState state = defaults();
    state.inputs.serial = serial;
    // With quantity 2 these serials would be refused, since the next one, such as 6 after
    // 000000005, is not nine digits long.
    state.inputs.quantity = u"1";
    std::vector<std::u16string> list;
    GenerateBatch(state, appendTo(list));
    EXPECT_EQ(list.size(), 1u) << toUtf8(serial);
  }
  // The widest item reference that partition 3 holds still encodes.
  EncoderState state = defaults();
  // The item is 16383, fourteen ones in binary and the full width at partition 3; the default item
  // 99769 is refused there.
  state.inputs.upc = u"019570163836";
  state.inputs.partition = u"3";
  std::vector<std::u16string> list;
  GenerateOne(state, appendTo(list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].size(), 24u);
  EXPECT_EQ(state.urn, u"19570.16383.288000001");

  // A batch up to the last nine-digit serial leaves no serial to follow.
  state = defaults();
  state.inputs.serial = u"999999998";
  state.inputs.quantity = u"2";
  list.clear();
  GenerateBatch(state, appendTo(list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(state.urn, u"19570.99769.999999999");
  // The next serial would be 1000000000, ten digits, so the input is emptied. An empty serial
  // fails the length check, and another batch would then do nothing instead of repeating an EPC.
  EXPECT_EQ(state.inputs.serial, u"");

  // The serial just before the first nine-digit one continues into it.
  state = defaults();
  // The start has a leading zero, yet its successor 100000000 has nine digits as plain text, so
  // the batch is allowed. What decides is the length of the next serial, not that of the first as
  // a number.
  state.inputs.serial = u"099999999";
  state.inputs.quantity = u"2";
  list.clear();
  GenerateBatch(state, appendTo(list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(state.inputs.serial, u"100000001");
}

TEST(Encoder, RefusalsReadInEnglishForScripts) {
  // These texts are compared in full, so a change of wording in the error functions has to be made
  // here as well. The field message takes its upper bound from the last argument, the batch
  // message its count.
  EXPECT_STREQ(partitionOutOfRange(7).what(),
               "partition 7 is invalid: SGTIN-96 partitions are 0 to 6");
  EXPECT_STREQ(fieldOutOfRange(NumberField::ItemReference, 99769, 15).what(),
               "item reference 99769 is out of range: it must be 0 to 15");
  EXPECT_STREQ(batchPastLastSerial(999999998, 3).what(),
               "a batch of 3 from serial 999999998 would pass 999999999");
}

TEST(Encoder, HeaderOrFilterOfTheWrongWidthIsRefused) {
  // One hexadecimal digit gives a header of 4 bits instead of 8, and the short filter has 2 bits
  // instead of 3. The EPC would come to 92 or 95 bits, so each is refused before a line is added.
  for (const auto& [header, filter] : {std::pair{u"3", u"001"}, std::pair{u"30", u"01"}}) {
    EncoderState state = defaults();
    state.inputs.header = header;
    state.inputs.filter = filter;
    std::vector<std::u16string> list;
    EXPECT_THROW(GenerateOne(state, appendTo(list)), InvalidInputError);
    EXPECT_TRUE(list.empty());
  }
}

// The integer encoder against the text-by-text one, on inputs drawn from texts
// near every rule's edge, each run starting from the state the previous left.
TEST(Encoder, DoesWhatTheTextByTextEncoderDoes) {
  // Mixes codes of the right length with shorter and longer ones, and puts signs, spaces, prefixes
  // and letters in the company, item or check digit place.
  const std::vector<std::u16string> upcs = {u"019570997696", u"999999999999", u"000000000000",
                                            u"01957099769x", u"-19570997696", u" 1957099769 ",
                                            u"$1F57099769A", u"0195709976",   u"01957099769612",
                                            u"0x1957997696", u"+01957997696", u"1957099769"};
  // Includes both sides of the batch limits: 999999990 allows ten EPCs but not the twelve that one
  // of the quantities asks for, and 099999999 can continue where 000000005 cannot.
  const std::vector<std::u16string> serials = {
      u"288000001",  u"999999999", u"999999990", u"100000000", u"099999999",
      u"000000005",  u"+12345678", u" 12345678", u"28800000x", u"",
      u"2880000011", u"$0000001F", u"-00000005", u"x0000FFFF"};
  const std::vector<std::u16string> partitions = {u"5",  u"0", u"6",  u"7", u"-1",         u" 5",
                                                  u"x6", u"",  u"05", u"3", u"2147483648", u"a"};
  const std::vector<std::u16string> headers = {u"30", u"3", u"", u"3G", u"300", u"ff", u"G0"};
  const std::vector<std::u16string> filters = {u"001", u"0000001",     u"",   u"01",
                                               u"0a1", u"00000000001", u"111"};
  const std::vector<std::u16string> quantities = {u"0", u"1", u"2", u"3", u"12", u"-1", u"", u"x"};
  const reference::EncoderAction actions[] = {reference::EncoderAction::PrepareFields,
                                              reference::EncoderAction::GenerateOne,
                                              reference::EncoderAction::GenerateBatch};

  std::mt19937 rng(1096);
  // The fixed seed repeats the same draws on each run, so a failing round can be reached again.
  const auto pick = [&rng](const std::vector<std::u16string>& texts) {
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)];
  };
  EncoderState state;
  // Bit texts of odd lengths that no run has produced, so a result wrongly kept or reused shows up
  // from the first rounds.
  state.bits = {u"stale", u"1", u"", u"0101", u"stale", u"1"};
  for (int i = 0; i < 20000; ++i) {
    // A braced list is evaluated from left to right, so the draws are made in this order. Moving
    // an entry changes the inputs that the seed produces.
    state.inputs = {pick(upcs),    pick(serials), pick(partitions),
                    pick(headers), pick(filters), pick(quantities)};
    // The actions take turns, so each gets about a third of the 20000 rounds.
    const auto action = actions[i % 3];
    const auto codec = reference::run(reference::Implementation::Codec, action, state);
    const auto text = reference::run(reference::Implementation::Reference, action, state);
    // An empty text means that the two runs agree; otherwise it becomes the failure message, along
    // with the inputs.
    const std::string difference = reference::difference(codec, text);
    ASSERT_EQ(difference, "") << "action " << i % 3 << " upc " << toUtf8(state.inputs.upc)
                              << " serial " << toUtf8(state.inputs.serial) << " partition "
                              << toUtf8(state.inputs.partition) << " header "
                              << toUtf8(state.inputs.header) << " filter "
                              << toUtf8(state.inputs.filter) << " quantity "
                              << toUtf8(state.inputs.quantity);
    // The inputs are drawn anew each round, so what carries on is the retained results. Errors
    // that leave some of them behind are thus compared on leftovers from earlier rounds.
    state = text.state;
  }
}

}  // namespace
}  // namespace orvanel
