#include "cli/epc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/epc_table.h"
#include "codec/epc96.h"
#include "codec/tds/sgtin96.h"
#include "codec/window/sgtin96.h"

namespace orvanel::cli {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int code;
  std::string out, err;
};

// Every run sees a data folder of its own, so that no company prefix table
// of the user's changes a result.
class Epc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("epc-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static Ran run(std::vector<std::string> args, const std::string& input = "") {
    StringInput in(input);
    StringOutput out, err;
    const int code = runEpc(args, in, out, err);
    return {code, out.text, err.text};
  }

  fs::path dir_;
};

// TDS 1.13 section E.3 and the SGTIN-96 of its worked example, in every form.
const std::string kHex = "3074257BF7194E4000001A85";
const std::string kTagUri = "urn:epc:tag:sgtin-96:3.0614141.812345.6789";
const std::string kPureUri = "urn:epc:id:sgtin:0614141.812345.6789";
const std::string kElements = "(01)80614141123458(21)6789";
const std::string kLink = "https://id.gs1.org/01/80614141123458/21/6789";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int code;
  std::string out;
  std::string errPart;  // a part of standard error; empty: none at all
};

class EpcCases : public Epc, public ::testing::WithParamInterface<Case> {};

TEST_P(EpcCases, PrintsWhatItShould) {
  const Case& c = GetParam();
  const Ran r = run(c.args, c.input);
  EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
  EXPECT_EQ(r.out, c.out) << c.name;
  if (c.errPart.empty()) {
    EXPECT_EQ(r.err, "") << c.name;
  } else {
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.name << ": " << r.err;
  }
}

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
     {"encode", "-s", "SGLN+", "(414)0614141123452"},
     "",
     1,
     "",
     "input '(414)0614141123452': Application Identifier 254 is missing\n"},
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
    {"filter 8", {"convert", "-t", "hex", "--filter", "8", kHex}, "", 2, "", "filter '8'"},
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

INSTANTIATE_TEST_SUITE_P(Table, EpcCases, ::testing::ValuesIn(kCases));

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
  for (unsigned partition = 0; partition < tds::kPartitionDigits.size(); ++partition) {
    const auto row = tds::kPartitionDigits[partition];
    auto below = [&](unsigned digits) {
      std::uint64_t limit = 1;
      for (unsigned i = 0; i < digits; ++i) limit *= 10;
      const std::uint64_t r = random() % 4;
      return r == 0 ? 0 : r == 1 ? limit - 1 : random() % limit;
    };
    for (int n = 0; n < 50; ++n) {
      epc96::Fields f{.header = tds::kSgtin96Header,
                      .filter = unsigned(random() % 8),
                      .partition = partition,
                      .company = below(row.companyDigits),
                      .item = below(row.itemDigits),
                      .serial = n % 3 == 0 ? tds::kLastSerial : random() % (tds::kLastSerial + 1)};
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
  for (std::size_t i = 0; i < 3 * 2048 + 100; ++i) input += lines[(i * 7) % lines.size()] + "\n";
  for (std::vector<std::string> args : {std::vector<std::string>{"decode"},
                                        {"decode", "-f", "csv", "--company-prefix-length", "7"},
                                        {"decode", "-f", "json"},
                                        {"convert", "--to", "digital-link"}}) {
    std::string transcripts[2];
    int codes[2];
    for (int k = 0; k < 2; ++k) {
      StringInput in(input);
      StringOutput both;  // standard output and standard error as one terminal shows them
      codes[k] = runEpc(args, in, both, both, k == 0 ? 1 : 3);
      transcripts[k] = both.text;
    }
    EXPECT_EQ(codes[0], kFailure) << args[0];
    EXPECT_EQ(codes[1], codes[0]) << args[0];
    EXPECT_NE(transcripts[0].find("epc: line 6206: "), std::string::npos) << args[0];
    EXPECT_EQ(transcripts[1], transcripts[0]) << args[0];
  }
}

TEST_F(Epc, ImportsGs1sTableAndTakesTheLongestPrefix) {
  const fs::path xml = dir_ / "gcp.xml";
  std::ofstream(xml)
      << R"(<?xml version="1.0"?><GCPPrefixFormatList date="2026-11-01">)"
      << R"(<entry prefix="06" gcpLength="9"/><entry prefix="0614141" gcpLength="7"/>)"
      << "</GCPPrefixFormatList>";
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
  EXPECT_EQ(run({"gcp", "import", (dir_ / "bad.json").string()}).code, 1);
  EXPECT_EQ(run({"convert", "-t", "pure-uri", kElements}).out, kPureUri + "\n");
}

TEST(EpcSpec, HelpManPageAndCompletionsNameEveryOptionAndColumn) {
  const std::string help = epc::Help("decode") + epc::Help("encode") + epc::Help("convert");
  const std::string man = epc::ManPage("1.0", "2026-12-15");
  const std::string bash = epc::BashCompletion(), zsh = epc::ZshCompletion();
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
  for (std::string_view scheme : {"SGTIN-96", "DSGTIN+", "ADI-var"}) {
    EXPECT_NE(bash.find(scheme), std::string::npos) << scheme;
  }
}

}  // namespace
}  // namespace orvanel::cli
