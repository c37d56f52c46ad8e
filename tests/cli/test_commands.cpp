#include "cli/commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <orvanel/sgtin96.hpp>

#include "cli/quote.h"
#include "codec/text.h"
#include "orvanel/version.h"

namespace orvanel::cli {
namespace {

struct Result {
  int code;
  std::string out, err;
};

Result runInProcess(std::vector<std::string> args, const std::string& input = "") {
  StringInput in(input);
  StringOutput out, err;
  const int code = run(args, in, out, err);
  return {code, out.text, err.text};
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

const std::string kEpc = "30340131C8616E40112A8801";
const std::string kDecoded =
    "30340131C8616E40112A8801\t30\t1\t5\t0019570\t099769\t288000001\t"
    "urn:epc:id:sgtin:0019570.099769.288000001\t"
    "urn:epc:tag:sgtin-96:1.0019570.099769.288000001\t00019570997696\t19570.99769.288000001\n";
const std::string kRawDecoded =
    "30340131C8616E40112A8801\t30\t001\t5\t19570\t99769\t288000001\t19570.99769.288000001\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int code;
  std::string out;
  std::string errPart;  // a part of standard error, or empty for none
};

const Case kEncodeCases[] = {
    // The UPC-A form keeps the window's results.
    {"UPC-A", {"encode", "019570997696", "288000001"}, "", 0, "30340131C8616E40112A8801\n", ""},
    {"UPC-A partition 6",
     {"encode", "-p", "6", "019570997696", "288000001"},
     "",
     0,
     "3038131C80616E40112A8801\n",
     ""},
    {"UPC-A count with urn",
     {"encode", "--count=2", "--with-urn", "019570997696", "288000001"},
     "",
     0,
     "30340131C8616E40112A8801\t19570.99769.288000001\n"
     "30340131C8616E40112A8802\t19570.99769.288000002\n",
     ""},
    {"UPC-A check digit unused",
     {"encode", "019570997691", "288000001"},
     "",
     0,
     "30340131C8616E40112A8801\n",
     ""},
    {"UPC-A last serials",
     {"encode", "-n", "2", "019570997696", "999999998"},
     "",
     0,
     "30340131C8616E403B9AC9FE\n30340131C8616E403B9AC9FF\n",
     ""},
    {"UPC-A filter",
     {"encode", "--filter", "3", "019570997696", "288000001"},
     "",
     0,
     "30740131C8616E40112A8801\n",
     ""},
    {"UPC-A long", {"encode", "-l", "019570997696", "288000001"}, "", 0, kDecoded, ""},
    // Codec refusals, in English.
    {"UPC-A past last serial",
     {"encode", "-n", "3", "019570997696", "999999998"},
     "",
     1,
     "",
     "a batch of 3 from serial 999999998 would pass 999999999"},
    {"UPC-A negative serial after --",
     {"encode", "--", "019570997696", "-12345678"},
     "",
     1,
     "",
     "serial '-12345678' is not 9 digits"},
    {"UPC-A partition 7",
     {"encode", "-p", "7", "019570997696", "288000001"},
     "",
     2,
     "",
     "partition '7' is not a number from 0 to 6"},
    {"UPC-A bad serial text",
     {"encode", "019570997696", "28800000a"},
     "",
     1,
     "",
     "serial '28800000a' is not 9 digits"},
    {"UPC-A batch from short serial",
     {"encode", "-n", "2", "019570997696", "000000005"},
     "",
     1,
     "",
     "cannot start a batch"},
    {"UPC-A short",
     {"encode", "01957099769", "288000001"},
     "",
     1,
     "",
     "UPC-A '01957099769' is not 12 digits"},
    // The window would encode these, but TDS has no room for item 01000 in
    // the 3 digits of partition 2.
    {"UPC-A item too long for TDS",
     {"encode", "-p", "2", "019570010006", "288000001"},
     "",
     1,
     "",
     "UPC-A '019570010006': item reference 1000 is longer than the 3 digits partition 2 allows"},
    {"UPC-A batch past the nine digits",
     {"encode", "-n", "1000000000", "019570997696", "100000000"},
     "",
     1,
     "",
     "a batch of 1000000000 from serial 100000000 would pass 999999999"},
    // GTIN and URI forms.
    {"GTIN-14",
     {"encode", "--gtin", "80614141123458", "-c", "7", "--filter=3", "6789"},
     "",
     0,
     "3074257BF7194E4000001A85\n",
     ""},
    {"GTIN-13 padded",
     {"encode", "-g", "0614141123452", "-c", "7", "5"},
     "",
     0,
     "3034257BF40C0E4000000005\n",
     ""},
    {"GTIN batch",
     {"encode", "-g", "80614141123458", "-c", "7", "-n", "2", "274877906942"},
     "",
     0,
     "3034257BF7194E7FFFFFFFFE\n3034257BF7194E7FFFFFFFFF\n",
     ""},
    {"GTIN batch past last serial",
     {"encode", "-g", "80614141123458", "-c", "7", "-n", "3", "274877906942"},
     "",
     1,
     "",
     "a batch of 3 from serial 274877906942 would pass 274877906943"},
    {"GTIN wrong check digit",
     {"encode", "-g", "80614141123457", "-c", "7", "1"},
     "",
     1,
     "",
     "GTIN '80614141123457' ends in check digit 7; the right one is 8"},
    {"GTIN serial with leading zero",
     {"encode", "-g", "80614141123458", "-c", "7", "06789"},
     "",
     1,
     "",
     "serial '06789' is not a decimal number without leading zeros"},
    {"GTIN company prefix length 13",
     {"encode", "-g", "80614141123458", "-c", "13", "1"},
     "",
     2,
     "",
     "company prefix length '13' is not a number from 6 to 12"},
    {"GTIN filter 8",
     {"encode", "-g", "80614141123458", "-c", "7", "--filter", "8", "1"},
     "",
     2,
     "",
     "filter '8' is not a number from 0 to 7"},
    {"pure identity URI",
     {"encode", "--uri", "urn:epc:id:sgtin:0614141.812345.6789"},
     "",
     0,
     "3034257BF7194E4000001A85\n",
     ""},
    {"tag URI",
     {"encode", "-u", "urn:epc:tag:sgtin-96:3.0614141.812345.6789"},
     "",
     0,
     "3074257BF7194E4000001A85\n",
     ""},
    {"URI of SSCC",
     {"encode", "-u", "urn:epc:id:sscc:0614141.1234567890"},
     "",
     1,
     "",
     "is neither a pure identity URI"},
    {"several URIs, one refused",
     {"encode", "-u", "urn:epc:id:sgtin:0614141.812345.6789",
      "urn:epc:id:sgtin:0614141.812345.06789", "urn:epc:tag:sgtin-96:3.0614141.812345.6789", "-n",
      "2"},
     "",
     1,
     "3034257BF7194E4000001A85\n3034257BF7194E4000001A86\n"
     "3074257BF7194E4000001A85\n3074257BF7194E4000001A86\n",
     "sgtin96: URI 'urn:epc:id:sgtin:0614141.812345.06789': serial '06789' is not a decimal"},
    {"zero count",
     {"encode", "-n", "0", "019570997696", "288000001"},
     "",
     2,
     "",
     "count '0' is not a whole number"},
    // Usage errors.
    {"missing serial", {"encode", "019570997696"}, "", 2, "", "takes a UPC-A and a SERIAL"},
    {"unknown option",
     {"encode", "--fast", "019570997696", "288000001"},
     "",
     2,
     "",
     "sgtin96 encode: unexpected argument '--fast' (see 'sgtin96 encode --help')\n"},
    {"option without value",
     {"encode", "019570997696", "288000001", "--count"},
     "",
     2,
     "",
     "--count needs a value"},
    {"GTIN without length",
     {"encode", "-g", "80614141123458", "1"},
     "",
     2,
     "",
     "--company-prefix-length"},
    {"GTIN and URI", {"encode", "-g", "1", "-c", "7", "-u", "x"}, "", 2, "", "excludes"},
    {"tag URI and filter",
     {"encode", "-u", "urn:epc:tag:sgtin-96:3.0614141.812345.6789", "--filter", "1"},
     "",
     2,
     "",
     "carries its own filter"},
    {"unknown format",
     {"encode", "-f", "xml", "019570997696", "288000001"},
     "",
     2,
     "",
     "unknown format 'xml'"},
};

// What a hostile user tries: texts that are not the digits the help promises,
// options with empty or repeated values, and option values out of range. Each
// is refused with nothing on standard output: exit 1 for refused data, 2 for
// the command line itself.
const Case kHostileCases[] = {
    {"UPC-A with an emoji",
     {"encode", "--count", "3",
      "\xF0\x9F\x98\x80"
      "12345678901",
      "123456789"},
     "",
     1,
     "",
     "UPC-A '\xF0\x9F\x98\x80"
     "12345678901' is not 12 digits"},
    {"UPC-A with a stray byte",
     {"encode", "019570997696\x80", "288000001"},
     "",
     1,
     "",
     "UPC-A '019570997696\\x80' is not 12 digits"},
    {"UPC-A with a CJK digit",
     {"encode", "01957099769\xEF\xBC\x96", "288000001"},
     "",
     1,
     "",
     "is not 12 digits"},
    {"UPC-A with a leading space",
     {"encode", " 19570997696", "288000001"},
     "",
     1,
     "",
     "UPC-A ' 19570997696' is not 12 digits"},
    {"UPC-A in hex", {"encode", "$FFFFF997696", "288000001"}, "", 1, "", "is not 12 digits"},
    {"serial in hex",
     {"encode", "019570997696", "x0FFFFFFF"},
     "",
     1,
     "",
     "serial 'x0FFFFFFF' is not 9 digits"},
    {"serial with spaces", {"encode", "019570997696", "   288000"}, "", 1, "", "is not 9 digits"},
    {"serial with a sign", {"encode", "019570997696", "+28800000"}, "", 1, "", "is not 9 digits"},
    {"empty partition",
     {"encode", "-p", "", "019570997696", "288000001"},
     "",
     2,
     "",
     "--partition needs a value"},
    {"empty filter",
     {"encode", "--filter", "", "019570997696", "288000001"},
     "",
     2,
     "",
     "--filter needs a value"},
    {"empty attached format",
     {"encode", "--format=", "019570997696", "288000001"},
     "",
     2,
     "",
     "--format needs a value"},
    {"empty attached count",
     {"encode", "--count=", "019570997696", "288000001"},
     "",
     2,
     "",
     "--count needs a value"},
    {"empty GTIN", {"encode", "-g", "", "-c", "7", "1"}, "", 2, "", "--gtin needs a value"},
    {"filter given twice",
     {"encode", "--filter", "1", "--filter", "2", "019570997696", "288000001"},
     "",
     2,
     "",
     "--filter given twice"},
    {"count given twice",
     {"encode", "-n", "1", "--count=2", "019570997696", "288000001"},
     "",
     2,
     "",
     "--count given twice"},
    {"format given twice",
     {"decode", "-f", "csv", "-f", "json"},
     "",
     2,
     "",
     "--format given twice"},
    {"a flag given twice", {"decode", "--raw", "--raw"}, "", 2, "", "--raw given twice"},
    {"with-urn given twice",
     {"encode", "--with-urn", "--with-urn", "019570997696", "288000001"},
     "",
     2,
     "",
     "--with-urn given twice"},
    {"a flag given a value",
     {"encode", "--with-urn=false", "019570997696", "288000001"},
     "",
     2,
     "",
     "--with-urn takes no value"},
    {"partition 7", {"encode", "-p", "7", "019570997696", "288000001"}, "", 2, "", "partition '7'"},
    {"partition in hex",
     {"encode", "-p", "$5", "019570997696", "288000001"},
     "",
     2,
     "",
     "partition '$5'"},
    {"count 0", {"encode", "--count", "0", "019570997696", "288000001"}, "", 2, "", "count '0'"},
    {"filter 8", {"encode", "--filter", "8", "019570997696", "288000001"}, "", 2, "", "filter '8'"},
    {"company prefix length 13",
     {"encode", "-c", "13", "-g", "80614141123458", "1"},
     "",
     2,
     "",
     "company prefix length '13'"},
    {"format xml",
     {"encode", "--format", "xml", "019570997696", "288000001"},
     "",
     2,
     "",
     "unknown format 'xml'"},
    {"filter with a tag URI after a pure one",
     {"encode", "--filter", "3", "--uri", "urn:epc:id:sgtin:0614141.812345.6789", "--uri",
      "urn:epc:tag:sgtin-96:3.0614141.812345.6789"},
     "",
     2,
     "",
     "carries its own filter"},
    {"GTIN refused is data",
     {"encode", "-g", "80614141123457", "-c", "7", "1"},
     "",
     1,
     "",
     "check digit"},
};

const Case kDecodeCases[] = {
    {"argument", {"decode", kEpc}, "", 0, kDecoded, ""},
    {"lower case kept as given",
     {"decode", "30340131c8616e40112a8801"},
     "",
     0,
     "30340131c8616e40112a8801" + kDecoded.substr(24),
     ""},
    {"raw", {"decode", "--raw", kEpc}, "", 0, kRawDecoded, ""},
    {"raw takes any header",
     {"decode", "--raw", "31340131C8616E40112A8801"},
     "",
     0,
     "31340131C8616E40112A8801\t31\t001\t5\t19570\t99769\t288000001\t19570.99769.288000001\n",
     ""},
    {"raw refuses partition 7",
     {"decode", "--raw", "303C0131C8616E40112A8801"},
     "",
     1,
     "",
     "EPC '303C0131C8616E40112A8801': partition 7 is invalid: SGTIN-96 partitions are 0 to 6"},
    {"SSCC-96",
     {"decode", "31340131C8616E40112A8801"},
     "",
     1,
     "",
     "header 31 is SSCC-96; SGTIN-96 has header 30"},
    {"SGTIN-198 header", {"decode", "36340131C8616E40112A8801"}, "", 1, "", "is SGTIN-198"},
    {"unassigned header",
     {"decode", "FF340131C8616E40112A8801"},
     "",
     1,
     "",
     "header FF is not an EPC header TDS assigns"},
    {"partition 7",
     {"decode", "303C0131C8616E40112A8801"},
     "",
     1,
     "",
     "partition 7 has no row in the SGTIN-96 partition table (0 to 6)"},
    {"company prefix of 13 digits",
     {"decode", "3023FFFFFFFFFC0000000000"},
     "",
     1,
     "",
     "company prefix 1099511627775 is longer than the 12 digits partition 0 allows "
     "(at most 999999999999)"},
    {"item reference of 2 digits",
     {"decode", "302000000000028000000000"},
     "",
     1,
     "",
     "item reference 10 is longer than the 1 digit partition 0 allows (at most 9)"},
    {"short",
     {"decode", "30340131C8616E40112A880"},
     "",
     1,
     "",
     "EPC '30340131C8616E40112A880' has 23 characters; an SGTIN-96 EPC has 24 hex digits"},
    {"bad digit",
     {"decode", "30340131C8616E40112A880G"},
     "",
     1,
     "",
     "has 'G' at character 24, which is not a hex digit"},
    {"every argument decoded",
     {"decode", "30340131", kEpc},
     "",
     1,
     kDecoded,
     "EPC '30340131' has 8 characters"},
    {"csv",
     {"decode", "-f", "csv", kEpc},
     "",
     0,
     "epc,header,filter,partition,company_prefix,item_reference,serial,pure_identity_uri,"
     "tag_uri,gtin14,urn_body\r\n30340131C8616E40112A8801,30,1,5,0019570,099769,288000001,"
     "urn:epc:id:sgtin:0019570.099769.288000001,urn:epc:tag:sgtin-96:1.0019570.099769.288000001,"
     "00019570997696,19570.99769.288000001\r\n",
     ""},
    {"csv header without records",
     {"decode", "--format=csv"},
     "",
     0,
     "epc,header,filter,partition,company_prefix,item_reference,serial,pure_identity_uri,"
     "tag_uri,gtin14,urn_body\r\n",
     ""},
    {"json",
     {"decode", "-f", "json", "--raw", kEpc},
     "",
     0,
     "{\"epc\":\"30340131C8616E40112A8801\",\"header\":\"30\",\"filter\":\"001\",\"partition\":"
     "\"5\",\"company_prefix\":\"19570\",\"item_reference\":\"99769\",\"serial\":\"288000001\","
     "\"urn_body\":\"19570.99769.288000001\"}\n",
     ""},
    // Standard input: decoded to the end, bad lines named.
    {"log to the end",
     {"decode"},
     kEpc + "\r\n\r\n\nnope\n303C0131C8616E40112A8801\n" + kEpc,
     1,
     kDecoded + kDecoded,
     "sgtin96: line 4: EPC 'nope' has 4 characters; an SGTIN-96 EPC has 24 hex digits\n"
     "sgtin96: line 5: EPC '303C0131C8616E40112A8801': partition 7 has no row"},
    {"byte-order mark", {"decode"}, "\xEF\xBB\xBF" + kEpc + "\n", 0, kDecoded, ""},
    {"byte-order mark only at the start",
     {"decode"},
     kEpc + "\n\xEF\xBB\xBF" + kEpc + "\n",
     1,
     kDecoded,
     "line 2: EPC '\xEF\xBB\xBF" + kEpc + "' has 25 characters"},
    {"control characters escaped",
     {"decode"},
     "\x1B[2J\x07\n",
     1,
     "",
     "line 1: EPC '\\x1B[2J\\x07' has 5 characters"},
    {"malformed UTF-8 escaped",
     {"decode"},
     "30340131C8616E40112A88\xFF"
     "1\n",
     1,
     "",
     "EPC '30340131C8616E40112A88\\xFF1' has '\\xFF' at character 23"},
    {"non-ASCII character named",
     {"decode"},
     "30340131C8616E40112A88\xC3\xA9"
     "1\n",
     1,
     "",
     "has '\xC3\xA9' at character 23"},
    // Usage and information.
    {"no command", {}, "", 2, "", "sgtin96: no command given (see 'sgtin96 --help')\n"},
    {"unknown command", {"frobnicate"}, "", 2, "", "unknown command 'frobnicate'"},
    {"unknown decode option", {"decode", "--fast"}, "", 2, "", "unexpected argument '--fast'"},
    {"version", {"--version"}, "", 0, "sgtin96 (Orvanel) " ORVANEL_VERSION "\n", ""},
    {"encode version",
     {"encode", "--version"},
     "",
     0,
     "sgtin96 (Orvanel) " ORVANEL_VERSION "\n",
     ""},
    {"decode version",
     {"decode", "--version"},
     "",
     0,
     "sgtin96 (Orvanel) " ORVANEL_VERSION "\n",
     ""},
};

void expectCase(const Case& c) {
  SCOPED_TRACE(c.name);
  const Result r = runInProcess(c.args, c.input);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_EQ(r.out, c.out);
  if (c.code == 0) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err, "");
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
}

TEST(Cli, encode) {
  for (const auto& c : kEncodeCases) expectCase(c);
}

TEST(Cli, Decode) {
  for (const auto& c : kDecodeCases) expectCase(c);
}

TEST(Cli, HostileArguments) {
  for (const auto& c : kHostileCases) expectCase(c);
}

// An offending text is quoted shortened, however long and whatever its bytes:
// stray continuation bytes count as characters.
TEST(Cli, MessagesStayShort) {
  const std::string huge(131000, 'x');
  const std::string broken = "A" + std::string(100000, '\x80');
  for (const auto& args :
       std::vector<std::vector<std::string>>{{huge},
                                             {"--" + huge},
                                             {"encode", "--" + huge, "019570997696", "288000001"},
                                             {"encode", "-p", huge, "019570997696", "288000001"},
                                             {"encode", broken, "288000001"},
                                             {"encode", "019570997696", broken},
                                             {"decode", broken},
                                             {"encode", "-u", broken}}) {
    const Result r = runInProcess(args);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
    EXPECT_EQ(lines(r.err), 1u);
  }
  const Result r = runInProcess({"decode", broken});
  EXPECT_NE(r.err.find("...' (100001 characters)"), std::string::npos) << r.err;
}

TEST(Cli, CharactersCountBrokenBytesOneEach) {
  const std::string broken =
      "\xE4\xB8"
      "A\x80\xF0\x9F\x98\x80";  // cut CJK, A, stray, emoji
  EXPECT_EQ(characterCount(broken), 5u);
  CharacterCounter pieces;
  pieces.add("\xE4");
  pieces.add(
      "\xB8"
      "A\x80\xF0\x9F");
  pieces.add("\x98\x80");
  EXPECT_EQ(pieces.total(), 5u);
  EXPECT_EQ(quoteInput(std::string(70, '\x80')),
            "'" + std::string(64, '\x80') + "...' (70 characters)");
}

TEST(Text, QuoteInputShortensLongTextsByCharacters) {
  EXPECT_EQ(quoteInput("abc"), "'abc'");
  const std::string longText(100, 'F');
  EXPECT_EQ(quoteInput(longText),
            "'" + std::string(kShownCharacters, 'F') + "...' (100 characters)");
  // A cut never splits a UTF-8 sequence.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
  const std::string shown = quoteInput(wide);
  EXPECT_EQ(shown.substr(1, kShownCharacters * 2), wide.substr(0, kShownCharacters * 2));
  EXPECT_NE(shown.find("(70 characters)"), std::string::npos);
  EXPECT_EQ(characterCount(wide), 70u);
}

// Standard error that cannot be written loses the messages, not the work.
TEST(Cli, UnwritableStandardErrorStopsNothing) {
  class Full : public Output {
   public:
    void write(std::string_view) override { throw IoError("cannot write standard error"); }
  } err;
  StringInput in("X\n" + kEpc + "\n");
  StringOutput out;
  EXPECT_EQ(run({"decode"}, in, out, err), kFailure);
  EXPECT_EQ(out.text, kDecoded);
}

TEST(Cli, UsageErrorsAreOneLine) {
  for (const auto& c : kEncodeCases) {
    if (c.code != kUsage) continue;
    SCOPED_TRACE(c.name);
    const Result r = runInProcess(c.args, c.input);
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("--help')\n"), std::string::npos) << r.err;
  }
}

TEST(Cli, HelpForEachCommandEndsWithANewline) {
  for (const auto& args : {std::vector<std::string>{"--help"},
                           {"-h"},
                           {"encode", "--help"},
                           {"decode", "-h"},
                           {"encode", "-g", "1", "--help"}}) {
    const Result r = runInProcess(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("Usage: sgtin96", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_NE(r.out.find("--help"), std::string::npos);
  }
}

// Whatever encode prints, decode accepts, and decode's record of it is
// encode's --long record, in every format.
TEST(Cli, EncodedEpcsDecodeToTheLongRecord) {
  const std::vector<std::vector<std::string>> inputs = {
      {"-g", "80614141123458", "-c", "7", "-n", "3", "6789"},
      {"-g", "00000000000017", "-c", "12", "0"},
      {"-g", "99999999999997", "-c", "6", "274877906943"},
      {"-u", "urn:epc:tag:sgtin-96:0.061414.1812345.1"},
      {"-p", "4", "999999999999", "999999999"},
      {"--filter", "7", "-n", "2", "000000000000", "100000000"},
  };
  for (const std::string format : {"tsv", "csv", "json"}) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(format + " " + input[1]);
      std::vector<std::string> args = {"encode"};
      args.insert(args.end(), input.begin(), input.end());
      const Result epcs = runInProcess(args);
      ASSERT_EQ(epcs.code, 0) << epcs.err;
      args.insert(args.end(), {"--long", "--format", format});
      const Result encoded = runInProcess(args);
      const Result decoded = runInProcess({"decode", "--format", format}, epcs.out);
      EXPECT_EQ(decoded.code, 0) << decoded.err;
      EXPECT_EQ(decoded.out, encoded.out);
    }
  }
}

TEST(Cli, LongLinesAreRefusedWithTheirLength) {
  const Result r = runInProcess({"decode"}, std::string(10 * 1024 * 1024, 'F') + "\r\n" + kEpc);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, kDecoded);
  EXPECT_NE(r.err.find("line 1: EPC 'FFFF"), std::string::npos);
  EXPECT_NE(r.err.find("...' (10485760 characters) has 10485760 characters"), std::string::npos);
  EXPECT_LT(r.err.size(), 300u);
}

// The real binary, through a shell: exit codes and the standard streams.
Result runShell(const std::string& command, const std::string& input = "") {
  // Named by process, as ctest runs test programs side by side.
  const std::string stem = ::testing::TempDir() + "/cli_" + std::to_string(getpid());
  const std::string in = stem + "_in", out = stem + "_out", err = stem + "_err";
  std::ofstream(in, std::ios::binary) << input;
  const std::string line = "( " + command + " ) <" + in + " >" + out + " 2>" + err;
  const int status = std::system(line.c_str());
  auto slurp = [](const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  };
  Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  for (const std::string& path : {in, out, err}) std::remove(path.c_str());
  return result;
}

const std::string kBinary = SGTIN96_BINARY;

TEST(CliBinary, EncodeDecodeAndExitCodes) {
  Result r = runShell(kBinary + " encode --count 3 019570997696 288000001");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "30340131C8616E40112A8801\n30340131C8616E40112A8802\n30340131C8616E40112A8803\n");
  r = runShell(kBinary + " decode", kEpc + "\n30340131C8616E40112A8802\nnope\n" + kEpc + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(lines(r.out), 3u);
  EXPECT_EQ(r.err,
            "sgtin96: line 3: EPC 'nope' has 4 characters; an SGTIN-96 EPC has 24 hex digits\n");
  EXPECT_EQ(runShell(kBinary + " bogus").code, 2);
}

TEST(CliBinary, FailedReadsAndWritesAreFailures) {
  Result r = runShell(kBinary + " encode --count 3 019570997696 288000001 >/dev/full");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
  r = runShell(kBinary + " decode " + kEpc + " >/dev/full");
  EXPECT_EQ(r.code, 1);
  r = runShell(kBinary + " decode </");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot read standard input"), std::string::npos) << r.err;
  r = runShell(kBinary + " decode 2>/dev/full", "X\n" + kEpc + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, kDecoded);
}

TEST(CliBinary, ClosedPipeEndsQuietly) {
  const Result r = runShell(kBinary + " encode -g 80614141123458 -c 7 -n 10000000 1 | head -1");
  EXPECT_EQ(r.out, "3034257BF7194E4000000001\n");
  EXPECT_EQ(r.err, "");
}

TEST(CliBinary, StreamsManyLines) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += kEpc + "\r\n";
  const Result r = runShell(kBinary + " decode", input);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.size(), kDecoded.size() * 100000);
}

// AddressSanitizer reserves far more address space than any limit here.
#ifdef __SANITIZE_ADDRESS__
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// A 400 MB line under a 64 MB address-space limit: refused, not fatal.
TEST(CliBinary, HugeLineUnderAMemoryLimit) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "no address-space limit under AddressSanitizer";
#endif
  const Result r =
      runShell("ulimit -v 65536; head -c 400000000 /dev/zero | " + kBinary + " decode");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("(400000000 characters)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvanel::cli
