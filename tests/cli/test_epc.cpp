#include "cli/epc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <orvanel/sgtin96.hpp>
#include "cli/epc_table.h"
#include "codec/epc96.h"
#include "codec/sgtin96_layout.h"

namespace orvanel::cli {
namespace {

namespace fs = std::filesystem;

// What one run left behind. The two streams are kept apart so that a case can demand silence on
// standard error while it compares standard output, and so that a failed expectation can print the
// program's own message.
struct Ran {
  int code;
  std::string out, err;
};

// Every run sees a data folder of its own, so that no company prefix table
// of the user's changes a result.
class Epc : public ::testing::Test {
 protected:
  // Must run before the first call of run, because the program is pointed at its data folder
  // through the environment of this process. A test that imports a table therefore affects later
  // runs of the same test, but not the next test, which starts with an empty folder.
  void SetUp() override {
    // The process id keeps test binaries running side by side apart, and the test name separates
    // the tests within one process. For a table row the name holds a slash, as in
    // PrintsWhatItShould/0, so the path gains a level.
    dir_ = fs::temp_directory_path() /
           ("epc-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that crashed earlier may have left a folder of this very
    // name. An old prefix table in it would let conversions succeed that are expected to be
    // refused.
    fs::remove_all(dir_);
    // Makes the missing parents too, which the extra level in the name of a table row needs.
    fs::create_directories(dir_ / "data");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  // Row 0 of both tables yields the same folder name, since the name lacks the suite's prefix.
  // Removing the folder here keeps the first row's files from reaching the second.
  void TearDown() override { fs::remove_all(dir_); }

  // Calls the command's entry point directly, so arguments arrive byte for byte with no shell to
  // quote for, control characters and invalid UTF-8 included. A case that names no input on the
  // command line has its input read from the second parameter.
  static Ran run(std::vector<std::string> args, const std::string& input = "") {
    StringInput in(input);
    StringOutput out, err;
    const int code = runEpc(args, in, out, err);
    return {code, out.text, err.text};
  }

  // The root of the test's files. The program's data lives in its subfolder data, while tables to
  // import are written beside that, where the program does not find them unless it is given their
  // path.
  fs::path dir_;
};

// TDS 1.13 section E.3 and the SGTIN-96 of its worked example, in every form.
const std::string kHex = "3074257BF7194E4000001A85";
// The hex above, taken apart: header 30, then 74 holds filter 3 (011), partition 5 (101) and the
// first two bits of the 24-bit company prefix 614141. The item reference 812345 takes 20 bits, and
// the last 38 hold the serial, 1A85 hex or 6789. Partition 5 gives the prefix seven digits, hence
// the leading zero in 0614141.
const std::string kTagUri = "urn:epc:tag:sgtin-96:3.0614141.812345.6789";
// Carries no filter value, unlike the tag URI. Cases that start from this form and expect kHex
// must give --filter 3, or the filter bits would differ.
const std::string kPureUri = "urn:epc:id:sgtin:0614141.812345.6789";
// The item reference's first digit moves to the front: 812345 with prefix 0614141 becomes 8,
// 0614141, 12345 and the check digit 8. Nothing here tells where the company prefix ends, so going
// back to a URI needs its length from -c or from an imported table.
const std::string kElements = "(01)80614141123458(21)6789";
const std::string kLink = "https://id.gs1.org/01/80614141123458/21/6789";

// One row of a table: a complete command line and everything observable that should come of it.
// Rows are independent of one another, since each gets its own folder.
struct Case {
  // Printed with a failure, as the test framework knows a row by its index alone, and that index
  // shifts when a row is inserted above it.
  const char* name;
  std::vector<std::string> args;
  // Used when args name no input. The case 'lines' shows the rules: a byte order mark is dropped
  // before 'zz' is reported, carriage returns are not part of the input, a blank line yields
  // nothing, and a refusal names its line.
  std::string input;
  // 0 when the inputs were converted, 1 when one was refused, 2 for a usage error. The same value
  // can lead to either failure: filter 8 with -s sgtin-96 is a usage error and exits 2, but
  // without -s the 3-bit limit follows from the input's own scheme, so that input is refused and
  // the exit code is 1.
  int code;
  // Compared whole, so it must include the final newline and the results of inputs that succeeded
  // next to a refused one. In 'no form', 'hello' is refused and the hex after it is still printed,
  // with exit code 1.
  std::string out;
  std::string errPart;  // a part of standard error; empty: none at all
};

// Joins the folder handling of Epc with a row as parameter. Both tables instantiate this one
// class, so a change to its test changes what their rows mean.
class EpcCases : public Epc, public ::testing::WithParamInterface<Case> {};

// The expectations do not stop at the first failure, so a wrong exit code is reported together
// with the output and message that explain it.
TEST_P(EpcCases, PrintsWhatItShould) {
  const Case& c = GetParam();
  const Ran r = run(c.args, c.input);
  EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
  EXPECT_EQ(r.out, c.out) << c.name;
  // An empty string is found in any text, so searching for an empty errPart would pass whatever
  // was printed. Taking it apart makes an empty errPart demand a silent standard error.
  if (c.errPart.empty()) {
    EXPECT_EQ(r.err, "") << c.name;
  } else {
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.name << ": " << r.err;
  }
}

// Some rows rest on arithmetic. A PC word's top five bits count 16-bit words: 3000 gives 6,
// matching 96 bits, 3800 gives 7, and 3100 sets the bit that marks an ISO UII. In the batch,
// 274877906940 plus four steps is 274877906944, one past the 38-bit limit, so not even the first
// EPC is printed. SSCC batches step the serial reference and compute the check digit anew, hence
// 7897, 7903, 7910. Element strings are not percent-decoded: the serial A%2FB keeps its percent
// sign, which a URI writes as %25.
const Case kCases[] = {
    // Each form in, detected by itself.
    {"hex", {"convert", "--to", "tag-uri", kHex}, "", 0, kTagUri + "\n", ""},
    {"hex lower case",
     {"convert", "--to", "tag-uri", "3074257bf7194e4000001a85"},
     "",
     0,
     kTagUri + "\n",
     ""},
    {"bits",
     {"convert", "--to", "hex",
      "001100000111010000100101011110111111011100011001010011100100000000000000000000000001101010"
      "000101"},
     "",
     0,
     kHex + "\n",
     ""},
    {"tag URI", {"convert", "-t", "hex", kTagUri}, "", 0, kHex + "\n", ""},
    {"pure identity URI takes --filter",
     {"encode", "-s", "sgtin-96", "--filter", "3", kPureUri},
     "",
     0,
     kHex + "\n",
     ""},
    {"raw URI", {"convert", "-t", "tag-uri", "urn:epc:raw:96.x" + kHex}, "", 0, kTagUri + "\n", ""},
    {"element string",
     {"encode", "-s", "SGTIN-96", "--filter=3", "-c", "7", kElements},
     "",
     0,
     kHex + "\n",
     ""},
    {"Digital Link of another host",
     {"encode", "-s", "SGTIN-96", "--filter=3", "-c", "7",
      "http://example.com/shop/01/80614141123458/21/6789?linkType=gs1:pip"},
     "",
     0,
     kHex + "\n",
     ""},
    {"AI JSON",
     {"encode", "-s", "SGTIN-96", "--filter=3", "-c", "7",
      R"({"01":"80614141123458","21":"6789"})"},
     "",
     0,
     kHex + "\n",
     ""},
    {"bare identifier",
     {"convert", "-t", "pure-uri", "-c", "7", "gtin=80614141123458;serial=6789"},
     "",
     0,
     kPureUri + "\n",
     ""},
    {"every form out", {"convert", "-t", "element-string", kHex}, "", 0, kElements + "\n", ""},
    {"Digital Link stem",
     {"convert", "-t", "digital-link", "--dl-stem", "https://example.com/", kHex},
     "",
     0,
     "https://example.com/01/80614141123458/21/6789\n",
     ""},
    {"AI JSON out",
     {"convert", "-t", "ai-json", kHex},
     "",
     0,
     R"({"01":"80614141123458","21":"6789"})"
     "\n",
     ""},
    {"raw URI out",
     {"convert", "-t", "raw-uri", kHex},
     "",
     0,
     "urn:epc:raw:96.x" + kHex + "\n",
     ""},
    // Other schemes; SGTIN-198 and SGTIN+ for the same GTIN and serial.
    {"to SGTIN-198",
     {"encode", "-s", "SGTIN-198", "-t", "tag-uri", kHex},
     "",
     0,
     "urn:epc:tag:sgtin-198:3.0614141.812345.6789\n",
     ""},
    {"to SGTIN+ and back",
     {"encode", "-s", "sgtin+", kHex},
     "",
     0,
     "F7380614141123458046A140\n",
     ""},
    {"SGTIN+ to its Digital Link",
     {"convert", "-t", "digital-link", "F7380614141123458046A140"},
     "",
     0,
     kLink + "\n",
     ""},
    {"an alphanumeric serial makes SGTIN-198",
     {"convert", "-t", "tag-uri", "-c", "7", "(01)80614141123458(21)A%2FB"},
     "",
     0,
     "urn:epc:tag:sgtin-198:0.0614141.812345.A%252FB\n",
     ""},
    {"SSCC batch",
     {"encode", "-s", "SSCC-96", "-n", "3", "-c", "7", "-t", "element-string",
      "(00)106141411234567897"},
     "",
     0,
     "(00)106141411234567897\n(00)106141411234567903\n(00)106141411234567910\n",
     ""},
    {"GIAI-96 asset references count",
     {"convert", "-t", "tag-uri", "-n", "2", "urn:epc:tag:giai-96:1.0614141.12345"},
     "",
     0,
     "urn:epc:tag:giai-96:1.0614141.12345\nurn:epc:tag:giai-96:1.0614141.12346\n",
     ""},
    {"batch past the last serial is refused whole",
     {"convert", "-t", "hex", "-n", "5", "urn:epc:tag:sgtin-96:3.0614141.812345.274877906940"},
     "",
     1,
     "",
     "would leave the range of serial, 0 to 274877906943"},
    {"alphanumeric serial refuses --count",
     {"encode", "-s", "SGTIN-198", "-n", "2", kHex},
     "",
     1,
     "",
     "--count needs a numeric serial, which SGTIN-198 does not have"},
    // PC words.
    {"PC word", {"convert", "--pc", "-t", "tag-uri", "3000" + kHex}, "", 0, kTagUri + "\n", ""},
    {"PC word of the wrong length",
     {"convert", "--pc", "-t", "tag-uri", "3800" + kHex},
     "",
     1,
     "",
     "PC word 3800 says 7 words of EPC, but 6 follow"},
    {"PC word of an ISO UII",
     {"convert", "--pc", "-t", "tag-uri", "3100" + kHex},
     "",
     1,
     "",
     "ISO UII"},
    // Refusals: exit 1, the rest still done.
    {"no company prefix length",
     {"decode", kElements},
     "",
     1,
     "",
     "give --company-prefix-length, or import GS1's table with 'epc gcp import FILE'"},
    {"unknown header", {"decode", "FF" + kHex.substr(2)}, "", 1, "", "header FF belongs to no"},
    {"no form", {"convert", "-t", "hex", "hello", kHex}, "", 1, kHex + "\n", "is no EPC form"},
    {"a '+' scheme has no tag URI",
     {"convert", "-t", "tag-uri", "F7380614141123458046A140"},
     "",
     1,
     "",
     "SGTIN+ has no tag-uri form"},
    {"lines",
     {"convert", "-t", "tag-uri"},
     "\xEF\xBB\xBFzz\r\n\r\n" + kHex + "\r\n",
     1,
     kTagUri + "\n",
     "line 1: input 'zz'"},
    {"a '+' EPC's bare identifier",
     {"convert", "-t", "bare", "F7080614141123458046A140"},
     "",
     0,
     "gtin=80614141123458;serial=6789\n",
     ""},
    {"a bare identifier only a '+' scheme labels so",
     {"convert", "-t", "hex", "gcn=037141411234560556064"},
     "",
     0,
     "F80037141411234587380640\n",
     ""},
    {"a '+' bare identifier's refusal is its scheme's",
     {"convert", "-t", "hex", "gcn=03714141123456\xC3\xA9"},
     "",
     1,
     "",
     "255 has a character it does not allow"},
    {"a bare identifier that ends in a date is DSGTIN+'s",
     {"convert", "-t", "hex", "gtin=80614141123458;serial=6789;expDate=251231"},
     "",
     0,
     "FB04339F80614141123458046A14\n",
     ""},
    {"a '+' scheme's missing AI is named",
     {"encode", "-s", "SGTIN+", "(01)80614141123458"},
     "",
     1,
     "",
     "input '(01)80614141123458': Application Identifier 21 is missing\n"},
    {"control characters escaped", {"decode", "a\x1b[31m"}, "", 1, "", "a\\x1B[31m"},
    {"an AI value of the wrong length names its length",
     {"convert", "-t", "hex", "-c", "7", "(01)806141411234(21)6789"},
     "",
     1,
     "",
     "01 length 12 is not 14"},
    {"full-width digits are characters an AI does not allow",
     {"convert", "-t", "hex", "-c", "7",
      "(01)\uFF18\uFF10\uFF16\uFF11\uFF14\uFF11\uFF14\uFF11\uFF11\uFF12\uFF13\uFF14\uFF15\uFF18(21)"
      "6789"},
     "",
     1,
     "",
     "01 has a character it does not allow at 5"},
    // Usage errors: exit 2, nothing printed.
    {"encode needs --scheme", {"encode", kHex}, "", 2, "", "encode needs --scheme"},
    {"convert needs --to", {"convert", kHex}, "", 2, "", "convert needs --to"},
    {"unknown scheme", {"encode", "-s", "SGTIN-97", kHex}, "", 2, "", "unknown scheme 'SGTIN-97'"},
    // Any letter case, but only letters: a carriage return is not the hyphen 0x20 apart.
    {"scheme in lower case", {"encode", "-s", "sgtin-96", kHex}, "", 0, kHex + "\n", ""},
    {"scheme with a control character",
     {"encode", "-s", "sgtin\r96", kHex},
     "",
     2,
     "",
     "unknown scheme 'sgtin\\x0D96'"},
    {"'+' scheme with a control character",
     {"encode", "-s", "sgtin\x0B", kHex},
     "",
     2,
     "",
     "unknown scheme 'sgtin\\x0B'"},
    {"unknown form", {"convert", "-t", "qr", kHex}, "", 2, "", "unknown form 'qr'"},
    {"filter 64, past every scheme's",
     {"convert", "-t", "hex", "--filter", "64", kHex},
     "",
     2,
     "",
     "filter '64' is not a number from 0 to 63"},
    {"filter 8, past SGTIN-96's",
     {"convert", "-t", "hex", "-s", "sgtin-96", "--filter", "8", kHex},
     "",
     2,
     "",
     "filter '8' is not a number from 0 to 7"},
    {"filter 8 of an input whose scheme has 3 bits",
     {"convert", "-t", "hex", "--filter", "8", kHex},
     "",
     1,
     "",
     "input '3074257BF7194E4000001A85': filter is out of range: 0 to 7\n"},
    {"company prefix length 3",
     {"decode", "-c", "3", kHex},
     "",
     2,
     "",
     "company prefix length '3'"},
    {"count 0", {"convert", "-t", "hex", "-n", "0", kHex}, "", 2, "", "count '0'"},
    {"empty value", {"convert", "--to=", kHex}, "", 2, "", "--to needs a value"},
    {"given twice", {"convert", "-t", "hex", "-t", "bits", kHex}, "", 2, "", "given twice"},
    {"stem not http",
     {"convert", "-t", "hex", "--dl-stem", "ftp://x", kHex},
     "",
     2,
     "",
     "does not start with https://"},
    {"unknown command", {"decodes"}, "", 2, "", "unknown command 'decodes'"},
};

// The prefix Table keeps these rows' names apart from those of the second table, for example
// Table/EpcCases.PrintsWhatItShould/0. Two instantiations of one suite need different prefixes.
INSTANTIATE_TEST_SUITE_P(Table, EpcCases, ::testing::ValuesIn(kCases));

// Faults once found in epc, each a case: memory past a buffer, wrong results with exit 0, what
// TDS allows refused, exit codes and messages.
const std::string kLongStem = "https://" + std::string(1016, 'a');  // 1024 bytes, the most taken
// The serial is #2WMA52. A bare '#' would begin a URI's fragment, so it is written %23, and the
// case that starts from binary expects the escape to come back.
const std::string kAdiPartAndHashSerial = "urn:epc:id:adi:W81X9C.3KL984PX1.%232WMA52";
// 29 digits hold 116 bits, so the last three bits are padding, and the final 8 (1000) carries one
// data bit. Cases append zeros to it: one or two are accepted as padding, while four make 33
// digits, more than the 32 that fill eight 16-bit words. The serial 006847 must keep its leading
// zeros.
const std::string kGdti113 = "3A14257BF460720000000007AE7F8";        // 113 bits in 29 digits
// After the header F7 and the filter digit 3, the GTIN's 14 digits can be read straight from the
// hex. The company prefix length is not among the bits, so a pure identity URI needs -c 7. The
// slash in the serial stays plain in an element string and becomes %2F in a URI or link.
const std::string kSgtinPlusSlash = "F73095212341234538566CB0AFC4";  // (01)09521234123453(21)32a/b

const Case kSoundCases[] = {
    // The EPC binary in a Digital Link, both ways.
    {"an EPC binary Digital Link",
     {"convert", "-t", "dl-base64", "https://id.gs1.org/eh30164596f40c0e5cbe991a83"},
     "",
     0,
     "https://id.gs1.org/exMBZFlvQMDly-mRqD\n",
     ""},
    {"an EPC binary Digital Link on a stem of one's own",
     {"convert", "-t", "dl-hex", "--dl-stem", "https://example.com/r", kHex},
     "",
     0,
     "https://example.com/r/eh3074257bf7194e4000001a85\n",
     ""},
    // A Digital Link stem as long as is taken, on the SGTIN-96 road and the general one alike.
    {"a stem of 1024 bytes",
     {"convert", "-t", "digital-link", "--dl-stem", kLongStem, kHex},
     "",
     0,
     kLongStem + "/01/80614141123458/21/6789\n",
     ""},
    {"a stem of 1024 bytes in decode's record",
     {"decode", "--dl-stem", kLongStem, kHex},
     "",
     0,
     kHex + "\tSGTIN-96\t" + kHex + "\t3\t" + kPureUri + "\t" + kTagUri + "\t" + kElements + "\t" +
         kLongStem + "/01/80614141123458/21/6789\tgs1companyprefix=0614141;itemref=812345;" +
         "serial=6789\n",
     ""},
    {"a stem of 1025 bytes",
     {"decode", "--dl-stem", kLongStem + "a", kHex},
     "",
     2,
     "",
     "(1025 characters) is longer than 1024 bytes"},
    {"a stem with a query",
     {"decode", "--dl-stem", "https://a.com/?x=1", kHex},
     "",
     2,
     "",
     "is not http[s]://host[:port][/path] at character 15"},
    {"a stem with a fragment",
     {"decode", "--dl-stem", "https://a.com#x", kHex},
     "",
     2,
     "",
     "at character 14"},
    {"a stem with a space",
     {"decode", "--dl-stem", "https://a b.com", kHex},
     "",
     2,
     "",
     "at character 10"},
    {"a stem without a host",
     {"decode", "--dl-stem", "https:///x", kHex},
     "",
     2,
     "",
     "at character 9"},
    {"a stem with port 0",
     {"decode", "--dl-stem", "https://a.com:0/x", kHex},
     "",
     2,
     "",
     "at character 15"},
    {"a stem with a port and an escape",
     {"convert", "-t", "digital-link", "--dl-stem", "http://a.com:8080/p/q%2F/", kHex},
     "",
     0,
     "http://a.com:8080/p/q%2F/01/80614141123458/21/6789\n",
     ""},
    // One form a line, as it is: no backslash before a quote, nor doubled.
    {"AI JSON with a quote",
     {"convert", "--to", "ai-json", "F6045542136865148144"},
     "",
     0,
     R"({"253":"4554213686514\""})"
     "\n",
     ""},
    {"AI JSON of an element string with a quote",
     {"convert", "-c", "7", "--to", "ai-json", "(01)80614141123458(21)A\"B"},
     "",
     0,
     R"({"01":"80614141123458","21":"A\"B"})"
     "\n",
     ""},
    {"an element string with an escaped parenthesis",
     {"convert", "--to", "element-string", "FA97264E8150864CFD1A"},
     "",
     0,
     "(8004)7264\\((4326)630413\n",
     ""},
    {"TSV escapes a tab and a backslash, not a quote",
     {"decode", "-c", "7"},
     "{\"01\":\"80614141123458\",\t\"21\":\"6789\\\\\"}\n",
     1,
     "",
     "line 1: input '{\"01\":\"80614141123458\",\\x09\"21\":\"6789\\\\\"}'"},
    // Each scheme's filter, as wide as its definition makes it.
    {"ADI-var's 6-bit filter",
     {"decode", "urn:epc:tag:adi-var:28.2S194..12345"},
     "",
     0,
     "urn:epc:tag:adi-var:28.2S194..12345\tADI-var\t3B720C93C79D00C72CF4D400\t28\t"
     "urn:epc:id:adi:2S194..12345\turn:epc:tag:adi-var:28.2S194..12345\t\t\t"
     "cage=2S194;serial=12345;originalPartNumber=;dodaac=\n",
     ""},
    {"USDOD-96's 4-bit filter",
     {"decode", "urn:epc:tag:usdod-96:15.2S194S.1"},
     "",
     0,
     "urn:epc:tag:usdod-96:15.2S194S.1\tUSDOD-96\t2FF325331393453000000001\t15\t"
     "urn:epc:id:usdod:2S194S.1\turn:epc:tag:usdod-96:15.2S194S.1\t\t\t"
     "cageordodaac=2S194S;serial=1\n",
     ""},
    {"a filter past 7 for ADI-var",
     {"convert", "-t", "tag-uri", "--filter", "40", "urn:epc:tag:adi-var:28.2S194..12345"},
     "",
     0,
     "urn:epc:tag:adi-var:40.2S194..12345\n",
     ""},
    {"USDOD-96's filter bound",
     {"encode", "-s", "usdod-96", "--filter", "16", kHex},
     "",
     2,
     "",
     "filter '16' is not a number from 0 to 15"},
    {"GID-96 has no filter",
     {"encode", "-s", "GID-96", "--filter", "1", kHex},
     "",
     2,
     "",
     "GID-96 has no filter"},
    // The fields column splits back into the fields read.
    {"a serial holding ';' and '='",
     {"decode", "urn:epc:tag:sgtin-198:3.0614141.812345.1;itemref=999999"},
     "",
     0,
     "urn:epc:tag:sgtin-198:3.0614141.812345.1;itemref=999999\tSGTIN-198\t"
     "3674257BF7194E58BBD3D32EDE59733D72E5CB972E4000000000\t3\t"
     "urn:epc:id:sgtin:0614141.812345.1;itemref=999999\t"
     "urn:epc:tag:sgtin-198:3.0614141.812345.1;itemref=999999\t"
     "(01)80614141123458(21)1;itemref=999999\t"
     "https://id.gs1.org/01/80614141123458/21/1%3Bitemref%3D999999\t"
     "gs1companyprefix=0614141;itemref=812345;serial=1%3Bitemref%3D999999\n",
     ""},
    // A raw URI longer than its scheme.
    {"a 96-bit EPC in a 128-bit raw URI",
     {"convert", "--to", "hex", "urn:epc:raw:128.x" + kHex + "00000000"},
     "",
     0,
     kHex + "\n",
     ""},
    {"a last hex digit that is none",
     {"convert", "-t", "tag-uri", "3074257BF7194E4000001A8G", kGdti113.substr(0, 28) + "g"},
     "",
     1,
     "",
     "input '3074257BF7194E4000001A8G': is no EPC form: hex, bits, a urn:epc: URI, an element "
     "string, a Digital Link, AI JSON or a bare identifier\n"
     "epc: input '3A14257BF460720000000007AE7Fg': is no EPC form"},
    {"bits after the EPC in a raw URI",
     {"convert", "--to", "hex", "urn:epc:raw:128.x" + kHex + "00000010"},
     "",
     1,
     "",
     "bit 124 after the EPC is not 0"},
    // A Digital Link is a URI: no control character or byte outside ASCII.
    {"an escape sequence in a Digital Link's fragment",
     {"decode", kLink + "#\x1b[2J"},
     "",
     1,
     "",
     "input '" + kLink + "#\\x1B[2J': does not follow its form at character 46\n"},
    {"invalid UTF-8 in a Digital Link's query",
     {"decode", "-f", "json", kLink + "?x=\xff"},
     "",
     1,
     "",
     "input '" + kLink + "?x=\\xFF': does not follow its form at character 48\n"},
    {"a letter outside ASCII in a Digital Link",
     {"decode", kLink + "?x=\xC3\xA9"},
     "",
     1,
     "",
     "does not follow its form at character 48"},
    // What the standard allows.
    {"an ADI-var serial that starts with '#' after a part number",
     {"convert", "-t", "tag-uri", kAdiPartAndHashSerial},
     "",
     0,
     "urn:epc:tag:adi-var:0.W81X9C.3KL984PX1.%232WMA52\n",
     ""},
    {"its binary",
     {"convert", "-t", "pure-uri", "3B017E316390F32CCE78D10631023C97341D7200"},
     "",
     0,
     kAdiPartAndHashSerial + "\n",
     ""},
    {"an escape of a character written as itself",
     {"convert", "-t", "tag-uri", "urn:epc:tag:sgtin-198:0.9521234.012345.a%28b"},
     "",
     0,
     "urn:epc:tag:sgtin-198:0.9521234.012345.a(b\n",
     ""},
    {"a lower-case escape",
     {"convert", "-t", "tag-uri", "urn:epc:tag:sgtin-198:0.9521234.012345.%41%2f"},
     "",
     0,
     "urn:epc:tag:sgtin-198:0.9521234.012345.A%2F\n",
     ""},
    {"GDTI-113 hex padded to whole bytes",
     {"convert", "-t", "tag-uri", kGdti113 + "0", kGdti113 + "00", kGdti113},
     "",
     0,
     "urn:epc:tag:gdti-113:0.0614141.12345.006847\n"
     "urn:epc:tag:gdti-113:0.0614141.12345.006847\n"
     "urn:epc:tag:gdti-113:0.0614141.12345.006847\n",
     ""},
    {"GDTI-113 hex past its last 16-bit word",
     {"convert", "-t", "tag-uri", kGdti113 + "0000"},
     "",
     1,
     "",
     "length 33 is not within 29 to 32"},
    {"a '+' EPC's pure identity URI",
     {"convert", "--to", "pure-uri", "-c", "7", kSgtinPlusSlash},
     "",
     0,
     "urn:epc:id:sgtin:9521234.012345.32a%2Fb\n",
     ""},
    {"... and decode's column",
     {"decode", "-f", "csv", "-c", "7", kSgtinPlusSlash},
     "",
     0,
     "input,scheme,hex,filter,pure_identity_uri,tag_uri,element_string,digital_link,fields\r\n" +
         kSgtinPlusSlash + ",SGTIN+," + kSgtinPlusSlash +
         ",3,urn:epc:id:sgtin:9521234.012345.32a%2Fb,,(01)09521234123453(21)32a/b,"
         "https://id.gs1.org/01/09521234123453/21/32a%2Fb,gtin=09521234123453;serial=32a/b\r\n",
     ""},
    {"... which needs the company prefix length",
     {"convert", "--to", "pure-uri", kSgtinPlusSlash},
     "",
     1,
     "",
     "the GS1 Company Prefix length is not known"},
    {"SGLN+ with AI 414 alone",
     {"encode", "-s", "SGLN+", "(414)0614141123452", "gln=0614141123452"},
     "",
     0,
     "F2006141411234520100\nF2006141411234520100\n",
     ""},
    {"... read back",
     {"convert", "-t", "element-string", "F2006141411234520100"},
     "",
     0,
     "(414)0614141123452\n",
     ""},
    {"a batch of GDTI-113",
     {"encode", "-s", "GDTI-113", "-n", "2", "-c", "7", "-t", "tag-uri",
      "(253)0614141123452006847"},
     "",
     0,
     "urn:epc:tag:gdti-113:0.0614141.12345.006847\nurn:epc:tag:gdti-113:0.0614141.12345.006848\n",
     ""},
    {"a batch of SGCN-96",
     {"encode", "-s", "SGCN-96", "-n", "2", "-c", "7", "-t", "tag-uri", "(255)06141411234520067"},
     "",
     0,
     "urn:epc:tag:sgcn-96:0.0614141.12345.0067\nurn:epc:tag:sgcn-96:0.0614141.12345.0068\n",
     ""},
    {"a batch of SSCC+",
     {"encode", "-s", "SSCC+", "-n", "2", "-c", "7", "-t", "element-string",
      "(00)106141412345678908"},
     "",
     0,
     "(00)106141412345678908\n(00)106141412345678915\n",
     ""},
    {"a batch of SSCC+ past its serial reference",
     {"encode", "-s", "SSCC+", "-n", "2", "-c", "7", "(00)106141419999999991"},
     "",
     1,
     "",
     "a batch of 2 would leave the range of 00"},
    {"a batch of SSCC+ needs the company prefix length",
     {"encode", "-s", "SSCC+", "-n", "2", "(00)106141412345678908"},
     "",
     1,
     "",
     "the GS1 Company Prefix length is not known"},
    {"a batch of GSRN+",
     {"encode", "-s", "GSRN+", "-n", "2", "-c", "7", "-t", "element-string",
      "(8018)061414112345678902"},
     "",
     0,
     "(8018)061414112345678902\n(8018)061414112345678919\n",
     ""},
    // Exit codes and messages.
    {"a flag twice", {"decode", "--pc", "--pc", "3000" + kHex}, "", 2, "", "--pc given twice"},
    {"a short flag twice",
     {"convert", "-t", "hex", "-l", "-l", kHex},
     "",
     2,
     "",
     "--long given twice"},
    {"a flag with a value", {"decode", "--pc=0", "3000" + kHex}, "", 2, "", "--pc takes no value"},
    {"a flag with false",
     {"decode", "--pc=false", "3000" + kHex},
     "",
     2,
     "",
     "--pc takes no value"},
    {"too short for a '+' header",
     {"decode", "F7"},
     "",
     1,
     "",
     "input 'F7': needs 12 bits, and there are 8\n"},
    {"too short for an AI",
     {"decode", "F708"},
     "",
     1,
     "",
     "input 'F708': 01 needs 20 bits, and there are 16\n"},
    {"no element string for GID-96",
     {"convert", "-t", "element-string", "urn:epc:id:gid:95100000.12345.400"},
     "",
     1,
     "",
     "GID-96 has no element-string form\n"},
    {"a right-to-left override escaped",
     {"decode", "x\u202Ey"},
     "",
     1,
     "",
     "input 'x\\xE2\\x80\\xAEy': is no EPC form"},
    {"a message that once started with a space",
     {"decode", kLink + "#\x01"},
     "",
     1,
     "",
     "#\\x01': does not follow its form at character 46\n"},
    {"30 February",
     {"encode", "-s", "SGTIN+", "(01)80614141123458(21)1(17)200230"},
     "",
     1,
     "",
     "17 is out of range: 0 to 29"},
    {"29 February of a common year",
     {"encode", "-s", "SGTIN+", "(01)80614141123458(21)1(17)210229"},
     "",
     1,
     "",
     "17 is out of range: 0 to 28"},
    {"31 April in a DSGTIN+'s date",
     {"decode", "FBB4369F095060001343526319F6DC01E6042607E000"},
     "",
     1,
     "",
     "17 is out of range: 0 to 30"},
    {"29 February of a leap year, and day 00",
     {"encode", "-s", "SGTIN+", "(01)80614141123458(21)1(17)200229",
      "(01)80614141123458(21)1(17)210200"},
     "",
     0,
     "F788061414112345801117285D00\nF7880614141123458011172A4000\n",
     ""},
};

// Runs these rows through the same test body and under the same rules as the first table; the
// prefix tells their numbers apart in a report.
INSTANTIATE_TEST_SUITE_P(Sound, EpcCases, ::testing::ValuesIn(kSoundCases));

// Faults of a later audit, each a case that once went wrong.
const std::string kHost63 = std::string(59, 'a') + ".com";

const Case kSoundAgainCases[] = {
    // The AI forms hold the same AIs: one into another needs no company prefix length.
    {"an element string as a Digital Link",
     {"convert", "--to", "digital-link", kElements},
     "",
     0,
     kLink + "\n",
     ""},
    {"a Digital Link as an element string and as AI JSON, with an AI in its query",
     {"convert", "--to", "element-string", kLink + "?17=201231"},
     "",
     0,
     kElements + "(17)201231\n",
     ""},
    {"... as AI JSON",
     {"convert", "--to", "ai-json", kLink},
     "",
     0,
     "{\"01\":\"80614141123458\",\"21\":\"6789\"}\n",
     ""},
    {"... but AIs that are no EPC are still refused",
     {"convert", "--to", "ai-json", "(01)80614141123458(10)AB"},
     "",
     1,
     "",
     "Application Identifier 21 is missing"},
    {"... and a numbered scheme's binary still needs the length",
     {"convert", "--to", "hex", kElements},
     "",
     1,
     "",
     "the GS1 Company Prefix length is not known"},
    // A length a key's numbered scheme cannot take is refused, not turned into a '+' scheme.
    {"a company prefix length with no partition row",
     {"convert", "--to", "hex", "-c", "5", kElements},
     "",
     1,
     "",
     "a GS1 Company Prefix of 5 digits has no row in the scheme's partition table, whose rows "
     "are for 6 to 12 digits"},
    {"a company prefix length longer than the key's digits",
     {"convert", "--to", "hex", "-c", "12", "(8004)0614141ABC"},
     "",
     1,
     "",
     "a company prefix of the length given or listed holds a character that is no digit at 8"},
    // A '++' tag carries a hostname, and that alone.
    {"a '++' Digital Link with a path before its AIs",
     {"convert", "--to", "digital-link", "-s", "SGTIN++",
      "https://brand.example.com/products/01/79521141123453/21/32a%2Fb"},
     "",
     1,
     "",
     "a '++' tag carries the link's hostname alone"},
    {"a '++' hostname with a port",
     {"convert", "--to", "digital-link", "-s", "SGTIN++",
      "https://id.example.com:8443/01/79521141123453/21/32a"},
     "",
     0,
     "https://id.example.com:8443/01/79521141123453/21/32a\n",
     ""},
    {"hostnames that are none, each refused where it breaks",
     {"convert", "--to", "hex", "-s", "SGTIN++", "https://id.example.com:x/01/79521141123453/21/1",
      "https://id.example.com:99999/01/79521141123453/21/1",
      "https://.example.com/01/79521141123453/21/1", "https://a..com/01/79521141123453/21/1",
      "https://-a.com/01/79521141123453/21/1", "https://example.com./01/79521141123453/21/1",
      "gtin=79521141123453;serial=1;hostname=a-.com"},
     "",
     1,
     "",
     "'https://id.example.com:x/01/79521141123453/21/1': the hostname breaks its rule at "
     "character 24: labels of 1 to 63 letters, digits and '-' (not first or last) between "
     "single dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'https://id.example.com:99999/01/79521141123453/21/1': the hostname breaks its "
     "rule at character 24: labels of 1 to 63 letters, digits and '-' (not first or last) "
     "between single dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'https://.example.com/01/79521141123453/21/1': the hostname breaks its rule at "
     "character 9: labels of 1 to 63 letters, digits and '-' (not first or last) between single "
     "dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'https://a..com/01/79521141123453/21/1': the hostname breaks its rule at "
     "character 11: labels of 1 to 63 letters, digits and '-' (not first or last) between "
     "single dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'https://-a.com/01/79521141123453/21/1': the hostname breaks its rule at "
     "character 9: labels of 1 to 63 letters, digits and '-' (not first or last) between single "
     "dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'https://example.com./01/79521141123453/21/1': the hostname breaks its rule at "
     "character 20: labels of 1 to 63 letters, digits and '-' (not first or last) between "
     "single dots, then perhaps :port (1 to 65535)\n"
     "epc: input 'gtin=79521141123453;serial=1;hostname=a-.com': the hostname breaks its rule "
     "at character 40: labels of 1 to 63 letters, digits and '-' (not first or last) between "
     "single dots, then perhaps :port (1 to 65535)\n"},
    {"a hostname that makes the EPC too long for a tag",
     {"convert", "--to", "hex", "-s", "SGTIN++",
      "https://" + kHost63 + "/01/79521141123453/21/32a"},
     "",
     1,
     "",
     "with its hostname the EPC is 515 bits long, past the 496 bits of EPC that a tag's EPC "
     "bank holds"},
    // An EPC bank holds 31 words of EPC at most (TDS Table 15-1).
    {"a '+' EPC of 512 bits",
     {"decode",
      "FA8021000000E140407C40404040F64040404040010000253030295151515151515151515151515151515151"
      "5151515151515151306000003532526578616D74"},
     "",
     1,
     "",
     "is 512 bits long, past the 496 bits of EPC that a tag's EPC bank holds"},
    {"a raw URI past an EPC bank",
     {"convert", "--to", "hex", "urn:epc:raw:512.x" + std::string(128, 'F')},
     "",
     1,
     "",
     "is 512 bits long, past the 496 bits of EPC that a tag's EPC bank holds"},
    // An EPC binary link: only its padding may be left out, and nothing kept beside it.
    {"an EPC binary link one field digit short",
     {"decode", "https://id.gs1.org/eh30164596f40c0e5cbe991a8",
      "https://id.gs1.org/exMBZFlvQMDly-mRq"},
     "",
     1,
     "",
     "'https://id.gs1.org/eh30164596f40c0e5cbe991a8': the EPC binary has 23 hex digits, where "
     "SGTIN-96 needs 24: only the zeros of its padding may be left out\n"
     "epc: input 'https://id.gs1.org/exMBZFlvQMDly-mRq': the EPC binary has 15 base64 "
     "characters, where SGTIN-96 needs 16: only the zeros of its padding may be left out\n"},
    {"an EPC binary link with an AI in its query",
     {"decode", "https://id.gs1.org/eh30164596f40c0e5cbe991a83?17=201231"},
     "",
     1,
     "",
     "an EPC binary Digital Link holds its EPC whole: AI 17 in its query (character 47) would "
     "be lost"},
    {"an EPC binary link of SGTIN-198 without the zeros of its padding",
     {"convert", "--to", "tag-uri",
      "https://id.gs1.org/eh3614257bf7194e5b3770e40000000000000000000000000000"},
     "",
     0,
     "urn:epc:tag:sgtin-198:0.0614141.812345.6789\n",
     ""},
    {"a long base64 EPC binary counted in its own characters",
     {"decode", "https://id.gs1.org/ex" + std::string(200, 'A')},
     "",
     1,
     "",
     "the EPC binary has 200 base64 characters, more than the 83 of the bits a tag's EPC bank "
     "holds"},
    // GID-96 has no filter field.
    {"GID-96's filter column is empty",
     {"decode", "urn:epc:id:gid:95100000.12345.400"},
     "",
     0,
     "urn:epc:id:gid:95100000.12345.400\tGID-96\t355AB1C60003039000000190\t\t"
     "urn:epc:id:gid:95100000.12345.400\turn:epc:tag:gid-96:95100000.12345.400\t\t\t"
     "generalmanager=95100000;objectclass=12345;serial=400\n",
     ""},
    // Messages that give the rule broken, where it was broken.
    {"a repeated AI",
     {"decode", "-c", "7", kElements + "(21)6790"},
     "",
     1,
     "",
     "Application Identifier 21 stands a second time at character 28: each AI stands once"},
    {"a Digital Link's path out of order",
     {"decode", "-c", "7", "https://id.gs1.org/21/6789/01/80614141123458"},
     "",
     1,
     "",
     "AI 21 at character 20 stands out of the path's order"},
    {"a path segment without its partner",
     {"decode", "-c", "7", kLink + "/extra"},
     "",
     1,
     "",
     "the path segment 'extra' at character 46 has no partner"},
    {"a DSGTIN++ without a date",
     {"convert", "--to", "hex", "-s", "DSGTIN++", "https://a.com/01/79521141123453/21/32a"},
     "",
     1,
     "",
     "a DSGTIN EPC needs a date of six digits, YYMMDD, in one of AIs 11, 13, 15, 16, 17, 7006, "
     "7007"},
    {"a GRAI without its serial",
     {"decode", "-c", "7", "(8003)00614141123452"},
     "",
     1,
     "",
     "AI 8003 holds no serial after its 14 characters, and its EPC needs one"},
    {"a 4-bit digit above 9 in a '+' EPC",
     {"decode", "F901A6141412345678908000"},
     "",
     1,
     "",
     "AI 00 holds a 4-bit digit above 9 at bit 17: such digits go 0 to 9"},
    {"an STID URI's serial of no whole words",
     {"tid", "urn:epc:stid:x801.x105.x5501212808980"},
     "",
     1,
     "",
     "serial has 13 hex digits, not whole 16-bit words of 4 digits"},
};

INSTANTIATE_TEST_SUITE_P(SoundAgain, EpcCases, ::testing::ValuesIn(kSoundAgainCases));

// The program's help says each thing once and whole.
TEST_F(Epc, HelpSentencesAreWhole) {
  const Ran help = run({"--help"});
  EXPECT_NE(help.out.find("'epc COMMAND --help' shows a command's help\n"), std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("GS1's table of GS1 Company Prefix lengths"), std::string::npos);
  EXPECT_EQ(help.out.find("GS1's GS1"), std::string::npos);
}

// Pins column order, separators and line ends, which scripts that read the records depend on. TSV
// has no heading line and ends lines with a bare newline; CSV has a heading and ends lines with a
// carriage return and newline.
TEST_F(Epc, DecodePrintsEveryColumnInEachFormat) {
  const std::string fields = "gs1companyprefix=0614141;itemref=812345;serial=6789";
  const std::string tsv = kHex + "\tSGTIN-96\t" + kHex + "\t3\t" + kPureUri + "\t" + kTagUri +
                          "\t" + kElements + "\t" + kLink + "\t" + fields + "\n";
  EXPECT_EQ(run({"decode", kHex}).out, tsv);
  // Values with a comma or a quote are quoted, their quotes doubled (RFC 4180).
  const Ran csv = run({"decode", "-f", "csv", "urn:epc:id:sgtin:0614141.812345.A,%22"});
  EXPECT_EQ(
      csv.out,
      "input,scheme,hex,filter,pure_identity_uri,tag_uri,element_string,digital_link,fields\r\n"
      "\"urn:epc:id:sgtin:0614141.812345.A,%22\",SGTIN-198,"
      "3614257BF7194E60AC4400000000000000000000000000000000,0,"
      "\"urn:epc:id:sgtin:0614141.812345.A,%22\",\"urn:epc:tag:sgtin-198:0.0614141.812345.A,%22\","
      "\"(01)80614141123458(21)A,\"\"\",https://id.gs1.org/01/80614141123458/21/A%2C%22,"
      "\"gs1companyprefix=0614141;itemref=812345;serial=A,\"\"\"\r\n")
      << csv.err;
  // JSON gives the scheme's fields as keys of their own instead of one fields column. With neither
  // -c nor a table the pure identity URI cannot be formed; its key stays, with an empty value, and
  // the run does not count as failed.
  const Ran json = run({"decode", "-f", "json", "F7380614141123458046A140"});
  EXPECT_EQ(
      json.out,
      R"({"input":"F7380614141123458046A140","scheme":"SGTIN+","hex":"F7380614141123458046A140",)"
      R"("filter":"3","pure_identity_uri":"","tag_uri":"","element_string":")" +
          kElements + R"(","digital_link":")" + kLink +
          R"(","gtin":"80614141123458","serial":"6789"})"
          "\n");
}

// SGTIN-96 hex takes a faster road than the other inputs; the same EPCs as
// raw URIs take the general one. Both must print the same records.
TEST_F(Epc, Sgtin96HexPrintsWhatTheGeneralRoadPrints) {
  std::mt19937_64 random(20261215);
  std::vector<std::string> hexes, raws;
  for (unsigned partition = 0; partition < sgtin96::kPartitionTable.size(); ++partition) {
    const auto row = sgtin96::kPartitionTable[partition];
    auto below = [&](unsigned digits) {
      std::uint64_t limit = 1;
      for (unsigned i = 0; i < digits; ++i) limit *= 10;
      const std::uint64_t r = random() % 4;
      return r == 0 ? 0 : r == 1 ? limit - 1 : random() % limit;
    };
    for (int n = 0; n < 50; ++n) {
      epc96::Fields f{
          .header = sgtin96::kEpcHeader,
          .filter = unsigned(random() % 8),
          .partition = partition,
          .company = below(row.companyDigits),
          .item = below(row.itemDigits),
          .serial = n % 3 == 0 ? sgtin96::kLastSerial : random() % (sgtin96::kLastSerial + 1)};
      epc96::Bits bits{};
      epc96::join(f, bits);
      char hex[sgtin96::kEpcHexDigits];
      epc96::writeHex(bits, hex);
      std::string text(hex, sizeof hex);
      if (n % 2) std::transform(text.begin(), text.end(), text.begin(), ::tolower);
      hexes.push_back(text);
      raws.push_back("urn:epc:raw:96.x" + std::string(hex, sizeof hex));
    }
  }
  auto withoutInput = [](const std::string& out, Format) {
    std::string rest;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t from =
          line.starts_with("{") ? line.find(",\"scheme\"") : line.find_first_of(",\t");
      rest += line.substr(from) + "\n";
    }
    return rest;
  };
  for (auto [format, name] :
       {std::pair{Format::Tsv, "tsv"}, {Format::Csv, "csv"}, {Format::Json, "json"}}) {
    std::vector<std::string> fast = {"decode", "-f", name, "--dl-stem", "https://example.com/d/"};
    std::vector<std::string> general = fast;
    fast.insert(fast.end(), hexes.begin(), hexes.end());
    general.insert(general.end(), raws.begin(), raws.end());
    const Ran a = run(fast), b = run(general);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(withoutInput(a.out, format), withoutInput(b.out, format)) << name;
  }
}

// A stream handed to several threads in batches gives, byte for byte, what one thread gives:
// records and refusals in the order of the input, with the same line numbers and exit code.
TEST_F(Epc, ThreadsWriteWhatOneThreadWrites) {
  // Good inputs of several forms mixed with a blank line and refused ones, among them a hex string
  // one digit short, invalid UTF-8 and 400 digits. Records and messages thus alternate closely,
  // which would expose threads that write out of turn.
  const std::vector<std::string> lines = {kHex,
                                          kTagUri,
                                          kPureUri,
                                          kElements,
                                          kLink,
                                          "",
                                          "F7380614141123458046A140",
                                          "urn:epc:raw:96.x" + kHex,
                                          "3074257BF7194E4000001A8",
                                          "urn:epc:id:sgtin:0614141.812345.",
                                          "\xFF\xFE",
                                          std::string(400, '3'),
                                          "35",
                                          "3074257bf7194e4000001a85",
                                          "gcn=\xC3"};
  std::string input;
  // Makes 6244 lines. The step 7 shares no factor with the 15 entries, so each entry turns up in
  // every 15 lines, in an order unlike the list's. Changing the number of entries must keep that:
  // with 14, the index would alternate between 0 and 7 and the rest would go untested.
  for (std::size_t i = 0; i < 3 * 2048 + 100; ++i) input += lines[(i * 7) % lines.size()] + "\n";
  // Covers the output formats of decode and one plain conversion. With the prefix length given,
  // element strings that are refused in the other decode runs yield records, which shifts the mix
  // of output and messages.
  for (std::vector<std::string> args : {std::vector<std::string>{"decode"},
                                        {"decode", "-f", "csv", "--company-prefix-length", "7"},
                                        {"decode", "-f", "json"},
                                        {"convert", "--to", "digital-link"}}) {
    std::string transcripts[2];
    int codes[2];
    for (int k = 0; k < 2; ++k) {
      StringInput in(input);
      // One object serves as both streams, so a message that lands before or after the wrong
      // record changes the transcript even if each stream alone would be right.
      StringOutput both;  // standard output and standard error as one terminal shows them
      // The last argument is the number of threads: one for the reference, three for the run
      // compared with it.
      codes[k] = runEpc(args, in, both, both, k == 0 ? 1 : 3);
      transcripts[k] = both.text;
    }
    // The input contains lines that must be refused, so failure is the expected code here.
    // Comparing the two codes alone would also pass if both runs wrongly reported success.
    EXPECT_EQ(codes[0], kFailure) << args[0];
    EXPECT_EQ(codes[1], codes[0]) << args[0];
    EXPECT_NE(transcripts[0].find("epc: line 6206: "), std::string::npos) << args[0];
    EXPECT_EQ(transcripts[1], transcripts[0]) << args[0];
  }
}

// Both entries match the key 0614141..., one with two digits and length 9, the other with seven
// digits and length 7. Taking the shorter match would yield the company prefix 061414112, so the
// expected URI tells which entry won.
TEST_F(Epc, ImportsGs1sTableAndTakesTheLongestPrefix) {
  const fs::path xml = dir_ / "gcp.xml";
  // The stream is a temporary, destroyed at the end of the statement, which flushes and closes the
  // file before the import reads it. A named stream would have to be closed first.
  std::ofstream(xml)
      << R"(<?xml version="1.0"?><GCPPrefixFormatList date="2026-11-01">)"
      << R"(<entry prefix="06" gcpLength="9"/><entry prefix="0614141" gcpLength="7"/>)"
      << "</GCPPrefixFormatList>";
  // Shows that the conversion is refused while no table is present, so the later success must come
  // from the import.
  EXPECT_EQ(run({"convert", "-t", "hex", kElements}).code, 1);
  const Ran imported = run({"gcp", "import", xml.string()});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_NE(imported.out.find("imported 2 prefixes dated 2026-11-01"), std::string::npos);
  EXPECT_NE(run({"gcp", "show"}).out.find("entries\t2\n"), std::string::npos);
  const Ran made = run({"convert", "-t", "pure-uri", kElements});
  EXPECT_EQ(made.out, kPureUri + "\n") << made.err;
  // The option overrides the table.
  EXPECT_EQ(run({"convert", "-t", "pure-uri", "-c", "9", kElements}).out,
            "urn:epc:id:sgtin:061414112.8345.6789\n");
  // A bad table leaves the copy as it was.
  std::ofstream(dir_ / "bad.json") << R"({"GCPPrefixFormatList":{"date":"x","entry":[]}})";
  // The refusal alone would not show that the old table survived; the conversion after it depends
  // on that table, as no -c is given.
  EXPECT_EQ(run({"gcp", "import", (dir_ / "bad.json").string()}).code, 1);
  EXPECT_EQ(run({"convert", "-t", "pure-uri", kElements}).out, kPureUri + "\n");
}

// A table of no prefixes, an empty file or one in UTF-16 is refused, and the table in use stays.
TEST_F(Epc, ImportRefusesWhatIsNoTableAndKeepsTheOneInUse) {
  std::ofstream(dir_ / "gcp.xml") << R"(<GCPPrefixFormatList date="2026-11-01">)"
                                  << R"(<entry prefix="0614141" gcpLength="7"/>)"
                                  << "</GCPPrefixFormatList>";
  ASSERT_EQ(run({"gcp", "import", (dir_ / "gcp.xml").string()}).code, 0);
  // Each row is a file name, its exact bytes and a part of the expected message. The UTF-16 row
  // passes a length of 6 because its bytes include zeros; without the length the string would end
  // after the first three bytes.
  const struct {
    std::string name, bytes, why;
  } kBad[] = {
      {"none.xml", R"(<GCPPrefixFormatList date="2026-02-01"></GCPPrefixFormatList>)",
       "lists no prefixes (the table in use is kept)"},
      {"empty.xml", "", "is empty (the table in use is kept)"},
      {"utf16.xml", std::string("\xFF\xFE<\0G\0", 6), "is UTF-16; save it as UTF-8"},
      {"date.xml",
       R"(<GCPPrefixFormatList date="2026-13-45"><entry prefix="1" gcpLength="8"/>)"
       "</GCPPrefixFormatList>",
       "date does not follow its form"},
  };
  for (const auto& bad : kBad) {
    // Binary mode writes the bytes unchanged on any platform, and the temporary stream closes the
    // file before the import opens it.
    std::ofstream(dir_ / bad.name, std::ios::binary) << bad.bytes;
    const Ran r = run({"gcp", "import", (dir_ / bad.name).string()});
    EXPECT_EQ(r.code, 1) << bad.name;
    EXPECT_NE(r.err.find(bad.why), std::string::npos) << r.err;
    // Checked after each refusal, not once at the end, so a failure names the file that damaged
    // the table in use.
    EXPECT_EQ(run({"convert", "-t", "pure-uri", kElements}).out, kPureUri + "\n") << bad.name;
  }
}

// What a killed import left is removed by the next, once it is a minute old and no import holds
// it; a newer one may still be an import's at work.
TEST_F(Epc, AnImportRemovesWhatKilledImportsLeft) {
  const fs::path folder = dir_ / "data" / "orvanel";
  fs::create_directories(folder);
  // The three files differ in one respect at a time. The first is old and has a six-character
  // ending, the second has such an ending but is new, and the third is as old as the first but
  // ends differently. Only the first may go.
  const fs::path stale = folder / "gcp-prefixes.bin.Ab12Cd",
                 fresh = folder / "gcp-prefixes.bin.Xy34Zw",
                 other = folder / "gcp-prefixes.bin.old";
  for (const auto& path : {stale, fresh, other}) std::ofstream(path) << "partial";
  // Set after the files are written, since writing would bring the time up to now again. Five
  // minutes leaves a wide margin over the one-minute limit.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  // Aged as well, so that its survival is due to its name and not to being new.
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  std::ofstream(dir_ / "gcp.xml") << R"(<GCPPrefixFormatList date="2026-11-01">)"
                                  << R"(<entry prefix="0614141" gcpLength="7"/>)"
                                  << "</GCPPrefixFormatList>";
  ASSERT_EQ(run({"gcp", "import", (dir_ / "gcp.xml").string()}).code, 0);
  // Removal happens as part of a successful import, so these checks are meaningful only after the
  // run above has exited with 0.
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
}

// A prefix GS1's table lists with no company prefix is told apart from a table that lacks it.
TEST_F(Epc, APrefixListedWithNoCompanyPrefixIsNamed) {
  std::ofstream(dir_ / "gcp.xml") << R"(<GCPPrefixFormatList date="2026-11-01">)"
                                  << R"(<entry prefix="02" gcpLength="0"/>)"
                                  << "</GCPPrefixFormatList>";
  ASSERT_EQ(run({"gcp", "import", (dir_ / "gcp.xml").string()}).code, 0);
  // After the leading 0 the key continues with 02, which matches the entry. No -c is given, as
  // that would decide the length without the table.
  const Ran r = run({"convert", "-t", "hex", "(01)00212345678909(21)1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("GS1's table lists this key's prefix with no company prefix"),
            std::string::npos)
      << r.err;
  // The advice to import a table belongs to the other refusal; printing it here would send the
  // user in a circle.
  EXPECT_EQ(r.err.find("import GS1's table"), std::string::npos) << r.err;
}

// An Impinj-shaped bank with its 48-bit serial (E2 80 1105: XTID, MDID 001, TMN 105; header
// 2000: N 1), and an Alien-shaped one without an XTID (E2 00 3412: MDID 003, TMN 412).
const std::string kTidImpinj = "E28011052000550121280898";
const std::string kTidAlien = "E2003412013BF00012345678";
const std::string kTidImpinjRow =
    "\tE2\t1\t0\t0\t001\t105\t\t\t2000\t550121280898\t\t\t\t"
    "urn:epc:stid:x801.x105.x550121280898\t\n";
const std::string kTidAlienRow = "\tE2\t0\t0\t0\t003\t412\t\t\t\t\t\t\t\t\t013BF00012345678\n";

TEST_F(Epc, TidPrintsEachBanksFieldsInEachFormat) {
  const Ran args = run({"tid", kTidImpinj, kTidAlien});
  EXPECT_EQ(args.code, 0) << args.err;
  EXPECT_EQ(args.out, kTidImpinj + kTidImpinjRow + kTidAlien + kTidAlienRow);
  // Lines of standard input as decode reads them: CR LF, blank lines and a byte-order mark.
  const Ran lines = run({"tid"}, "\xEF\xBB\xBF" + kTidImpinj + "\r\n\n" + kTidAlien + "\n");
  EXPECT_EQ(lines.out, args.out) << lines.err;
  const Ran json = run({"tid", "--format", "json", "urn:epc:stid:xC06.x894.x0123456789AB"});
  EXPECT_EQ(json.out,
            R"({"input":"urn:epc:stid:xC06.x894.x0123456789AB","allocation_class":"E2",)"
            R"("xtid":"1","security":"1","file":"0","mdid":"006","tmn":"894",)"
            R"("manufacturer":"","model":"","xtid_header":"2000","serial":"0123456789AB",)"
            R"("optional_command_support":"","block_write_erase":"","user_memory":"",)"
            R"("stid_uri":"urn:epc:stid:xC06.x894.x0123456789AB","rest":""})"
            "\n")
      << json.err;
  const Ran csv = run({"tid", "-f", "csv"});
  EXPECT_EQ(csv.out,
            "input,allocation_class,xtid,security,file,mdid,tmn,manufacturer,model,xtid_header,"
            "serial,optional_command_support,block_write_erase,user_memory,stid_uri,rest\r\n");
}

// Each bad bank is reported with its line and the reason, and the rest go on; a line too long
// for any bank is cut in the report, not read.
TEST_F(Epc, TidRefusesShortForeignAndBrokenBanks) {
  const std::string input = "E280\nE08011052000550121280898\nE2801G05\nE28011052\n" +
                            kTidImpinj.substr(0, 20) + "\n" + std::string(70000, 'E') + "\n" +
                            std::string(200, '0') + "\n" + kTidAlien + "\n";
  const Ran r = run({"tid"}, input);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, kTidAlien + kTidAlienRow);
  for (const char* part : {
           "line 1: input 'E280': TID bank needs 32 bits, and there are 16\n",
           "line 2: input 'E08011052000550121280898': allocation class E0 is not E2",
           "line 3: input 'E2801G05': character 6 is not a hex digit\n",
           "line 4: input 'E28011052': TID bank has 9 hex digits, not whole 16-bit words",
           "line 5: input 'E2801105200055012128': serial needs 96 bits, and there are 80\n",
           "line 6: input 'EEEEEEEEEE",
           "(70000 characters): is too long for a TID bank\n",
           "line 7: input '0000",
           "TID bank length 800 is not within 32 to 512\n",
       }) {
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  }
  EXPECT_EQ(r.err.find("line 8"), std::string::npos) << r.err;
  EXPECT_EQ(run({"tid", ""}).err, "epc: input '': TID bank needs 32 bits, and there are 0\n");
  EXPECT_EQ(run({"tid", "import"}).code, kUsage);
  EXPECT_EQ(run({"tid", "--format", "xml", kTidAlien}).code, kUsage);
}

// A made-up list in the shape of GS1's mdid_list.json, not GS1's data.
const std::string kMdidList =
    R"({"registeredMDIDs":[{"mdid":"000000000001","manufacturer":"Example Maker \u00c5",)"
    R"("chips":[{"tmnHex":"105","modelName":"Example M1"}]},)"
    R"({"mdid":"0x003","manufacturer":"Other Maker","chips":[]}]})";

TEST_F(Epc, TidNamesMakerAndModelFromTheImportedList) {
  std::ofstream(dir_ / "mdid_list.json") << kMdidList;
  const Ran imported = run({"tid", "import", (dir_ / "mdid_list.json").string()});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 2 makers and 1 models into " +
                              (dir_ / "data" / "orvanel" / "mdid-list.bin").string() + "\n");
  const Ran r = run({"tid", kTidImpinj, kTidAlien});
  EXPECT_EQ(r.out, kTidImpinj +
                       "\tE2\t1\t0\t0\t001\t105\tExample Maker \xC3\x85\tExample M1\t2000\t"
                       "550121280898\t\t\t\turn:epc:stid:x801.x105.x550121280898\t\n" +
                       kTidAlien +
                       "\tE2\t0\t0\t0\t003\t412\tOther Maker\t\t\t\t\t\t\t\t013BF00012345678\n")
      << r.err;
  // What is no list is refused, naming why, and the list in use stays.
  const struct {
    std::string name, bytes, why;
  } kBad[] = {
      {"empty.json", "", "is empty (the list in use is kept)"},
      {"none.json", R"({"registeredMDIDs":[]})", "lists no makers"},
      {"gcp.xml", "<GCPPrefixFormatList/>", "is not GS1's MDID list"},
      {"utf16.json", std::string("\xFF\xFE[\0{\0", 6), "is UTF-16; save it as UTF-8"},
      {"broken.json", R"([{"mdid":"1","chips":[{"tmnHex":"XYZ"}]}])",
       "tmnHex has a character it does not allow at 34"},
  };
  for (const auto& bad : kBad) {
    std::ofstream(dir_ / bad.name, std::ios::binary) << bad.bytes;
    const Ran refused = run({"tid", "import", (dir_ / bad.name).string()});
    EXPECT_EQ(refused.code, 1) << bad.name;
    EXPECT_NE(refused.err.find(bad.why), std::string::npos) << refused.err;
    EXPECT_NE(run({"tid", kTidAlien}).out.find("\tOther Maker\t"), std::string::npos) << bad.name;
  }
  // A file larger than any MDID list is refused before it is read.
  std::ofstream(dir_ / "huge.json") << "[";
  fs::resize_file(dir_ / "huge.json", std::uintmax_t{17} << 20);
  const Ran huge = run({"tid", "import", (dir_ / "huge.json").string()});
  EXPECT_EQ(huge.code, 1);
  EXPECT_NE(huge.err.find("too large"), std::string::npos) << huge.err;
  // A damaged copy is reported and the numbers are shown alone.
  std::ofstream(dir_ / "data" / "orvanel" / "mdid-list.bin", std::ios::app) << "x";
  const Ran damaged = run({"tid", kTidAlien});
  EXPECT_EQ(damaged.out, kTidAlien + kTidAlienRow);
  EXPECT_NE(damaged.err.find("is damaged"), std::string::npos) << damaged.err;
}

// A FIFO is refused before it is opened for reading, which would wait for a writer: as the file
// to import, and where the store is kept, for the GCP table and the MDID list alike.
TEST_F(Epc, AFifoIsRefusedNotWaitedFor) {
  const struct {
    std::string command, store;
    std::vector<std::string> read;
    std::string out;
  } kStores[] = {
      {"gcp", "gcp-prefixes.bin", {"convert", "-t", "tag-uri", kHex}, kTagUri + "\n"},
      {"tid", "mdid-list.bin", {"tid", kTidAlien}, kTidAlien + kTidAlienRow},
  };
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto& store : kStores) {
    SCOPED_TRACE(store.command);
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Ran imported = run({store.command, "import", fifo.string()});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find("not a regular file"), std::string::npos) << imported.err;
    fs::create_directories(dir_ / "data" / "orvanel");
    const fs::path kept = dir_ / "data" / "orvanel" / store.store;
    ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
    // Reported whether HOME is set or not: the folder is XDG_DATA_HOME's.
    ::unsetenv("HOME");
    const Ran r = run(store.read);
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(r.out, store.out);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    fs::remove(fifo);
    fs::remove(kept);
  }
  // With no data folder at all there is no stored copy, and nothing to report.
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  const Ran bare = run({"convert", "-t", "tag-uri", kHex});
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(bare.out, kTagUri + "\n");
  EXPECT_EQ(bare.err, "");
}

TEST(EpcSpec, HelpManPageAndCompletionsNameEveryOptionAndColumn) {
  const std::string help = epc::help("decode") + epc::help("encode") + epc::help("convert");
  const std::string man = epc::manPage("1.0", "2026-12-15");
  const std::string bash = epc::bashCompletion(), zsh = epc::zshCompletion();
  for (const auto& o : epc::kOptions) {
    const std::string name = "--" + std::string(o.longName);
    EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_NE(bash.find(name), std::string::npos) << name;
    EXPECT_NE(zsh.find(name), std::string::npos) << name;
    std::string roffName = "\\-\\-" + std::string(o.longName);
    for (std::size_t at = 0; (at = roffName.find('-', at + 3)) != std::string::npos;) {
      if (roffName[at - 1] != '\\') roffName.replace(at, 1, "\\-");
    }
    EXPECT_NE(man.find(roffName), std::string::npos) << roffName;
  }
  for (const auto& c : epc::kColumns) {
    EXPECT_NE(help.find(std::string(c.name) + " "), std::string::npos) << c.name;
    EXPECT_NE(man.find(".B " + std::string(c.name)), std::string::npos) << c.name;
  }
  const std::string tidHelp = epc::help("tid");
  for (const auto& c : epc::kTidColumns) {
    EXPECT_NE(tidHelp.find("  " + std::string(c.name) + " "), std::string::npos) << c.name;
    EXPECT_NE(man.find(".B " + std::string(c.name)), std::string::npos) << c.name;
  }
  EXPECT_NE(bash.find("    tid)\n"), std::string::npos);
  EXPECT_NE(zsh.find("'1:TID, or import:(import)'"), std::string::npos);
  for (std::string_view scheme : {"SGTIN-96", "DSGTIN+", "ADI-var"}) {
    EXPECT_NE(bash.find(scheme), std::string::npos) << scheme;
  }
}

}  // namespace
}  // namespace orvanel::cli
