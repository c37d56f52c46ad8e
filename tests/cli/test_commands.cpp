#include "cli/commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace orvanel::cli {
namespace {

struct Result {
  int code;
  std::string out, err;
};

Result runInProcess(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = run(args, in, out, err);
  return {code, out.str(), err.str()};
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int code;
  std::string out;
  std::string errPart;  // a part of the message, or empty for none
};

const std::string kDecodedExample =
    "30\t001\t5\t19570\t99769\t288000001\t19570.99769.288000001\n";

const Case kCases[] = {
    {"encode default", {"encode", "019570997696", "288000001"}, "", 0,
     "30340131C8616E40112A8801\n", ""},
    {"encode partition 6", {"encode", "--partition", "6", "019570997696", "288000001"}, "", 0,
     "3038131C80616E40112A8801\n", ""},
    {"encode count with urn", {"encode", "--count", "2", "--with-urn", "019570997696", "288000001"},
     "", 0,
     "30340131C8616E40112A8801\t19570.99769.288000001\n"
     "30340131C8616E40112A8802\t19570.99769.288000002\n",
     ""},
    {"encode last serial", {"encode", "--count", "2", "019570997696", "999999998"}, "", 0,
     "30340131C8616E403B9AC9FE\n30340131C8616E403B9AC9FF\n", ""},
    {"encode past last serial", {"encode", "--count", "3", "019570997696", "999999998"}, "", 1, "",
     "999999999"},
    {"encode short upc", {"encode", "01957099769", "288000001"}, "", 1, "",
     "UPC '01957099769' has 11 characters; it must have 12"},
    {"encode short serial", {"encode", "019570997696", "28800001"}, "", 1, "",
     "serial '28800001' has 8 characters; it must have 9"},
    {"encode partition 7", {"encode", "--partition", "7", "019570997696", "288000001"}, "", 1, "",
     "partition 7 is invalid"},
    {"encode item too wide", {"encode", "--partition", "0", "019570997696", "288000001"}, "", 1,
     "", "item reference 99769 is out of range"},
    {"encode check digit not used", {"encode", "01957099769x", "288000001"}, "", 0,
     "30340131C8616E40112A8801\n", ""},
    {"encode bad serial", {"encode", "019570997696", "28800000a"}, "", 1, "",
     "'28800000a' is not a valid integer value"},
    {"encode count zero", {"encode", "--count", "0", "019570997696", "288000001"}, "", 1, "",
     "count must be at least 1"},
    {"encode batch from leading zero", {"encode", "--count", "2", "019570997696", "000000005"},
     "", 1, "", "cannot start a batch"},
    {"encode missing serial", {"encode", "019570997696"}, "", 2, "", "UPC and a SERIAL"},
    {"encode unknown option", {"encode", "--fast", "019570997696", "288000001"}, "", 2, "",
     "unknown option --fast"},
    {"encode option without value", {"encode", "019570997696", "288000001", "--count"}, "", 2, "",
     "--count needs a value"},
    {"decode argument", {"decode", "30340131C8616E40112A8801"}, "", 0, kDecodedExample, ""},
    {"decode lower case", {"decode", "30340131c8616e40112a8801"}, "", 0, kDecodedExample, ""},
    {"decode short", {"decode", "30340131C8616E40112A880"}, "", 1, "",
     "EPC '30340131C8616E40112A880' has 23 characters; it must have 24"},
    {"decode partition 7", {"decode", "303C0131C8616E40112A8801"}, "", 1, "", "partition 7 is invalid"},
    {"decode bad digit", {"decode", "30340131C8616E40112A880G"}, "", 1, "",
     "'$G' is not a valid integer value"},
    {"decode stdin crlf", {"decode"}, "30340131C8616E40112A8801\r\n30340131c8616e40112a8801\n", 0,
     kDecodedExample + kDecodedExample, ""},
    {"decode stdin bad line", {"decode"}, "30340131C8616E40112A8801\n\n30340131C8616E40112A8801\n",
     1, kDecodedExample, "line 2: EPC '' has 0 characters"},
    {"decode stdin non-BMP", {"decode"}, "\xF0\x9F\x98\x80" "0340131C8616E40112A8801\n", 1, "",
     "line 1: EPC"},
    {"encode negative company", {"encode", "-19570997696", "288000001"}, "", 1, "",
     "company prefix -19570 is out of range"},
    {"encode negative serial", {"encode", "019570997696", "-00000001"}, "", 1, "",
     "serial -1 is out of range"},
    {"encode overflowing count", {"encode", "--count", "99999999999", "019570997696", "288000001"},
     "", 1, "", "'99999999999' is not a valid integer value"},
    {"encode overflowing partition",
     {"encode", "--partition", "4294967296", "019570997696", "288000001"}, "", 1, "",
     "'4294967296' is not a valid integer value"},
    {"encode negative partition", {"encode", "--partition", "-1", "019570997696", "288000001"},
     "", 1, "", "partition -1 is invalid"},
    {"encode non-BMP serial", {"encode", "019570997696", "\xF0\x9F\x98\x80" "0000000"}, "", 1, "",
     "is not a valid integer value"},
    {"decode space", {"decode", "30340131C8616E40112A88 1"}, "", 1, "",
     "'$ ' is not a valid integer value"},
    {"decode second argument bad", {"decode", "30340131C8616E40112A8801", "30340131"}, "", 1,
     kDecodedExample, "EPC '30340131' has 8 characters"},
    {"decode stdin partition 7", {"decode"}, "30340131C8616E40112A8801\n303C0131C8616E40112A8801\n",
     1, kDecodedExample, "line 2: EPC '303C0131C8616E40112A8801': partition 7 is invalid"},
    {"no command", {}, "", 2, "", "no command given"},
    {"unknown command", {"frobnicate"}, "", 2, "", "unknown command frobnicate"},
};

TEST(Cli, Commands) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Result r = runInProcess(c.args, c.input);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (c.errPart.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
  }
}

TEST(Cli, HelpForEachCommand) {
  for (const auto& args : {std::vector<std::string>{"--help"}, {"encode", "--help"},
                           {"decode", "--help"}}) {
    const Result r = runInProcess(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Usage: sgtin96"), std::string::npos);
  }
}

TEST(Cli, LongLinesAreShownShortened) {
  const Result r = runInProcess({"decode"}, std::string(10 * 1024 * 1024, 'F') + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("(10485760 characters)"), std::string::npos);
  EXPECT_LT(r.err.size(), 300u);
}

// The real binary, through a shell: exit codes, standard streams, line numbers.
Result runBinary(const std::string& arguments, const std::string& input) {
  const std::string dir = ::testing::TempDir();
  const std::string in = dir + "/cli_in", out = dir + "/cli_out", err = dir + "/cli_err";
  std::ofstream(in, std::ios::binary) << input;
  const std::string command = std::string(SGTIN96_BINARY) + " " + arguments + " <" + in + " >" +
                              out + " 2>" + err;
  const int status = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST(CliBinary, EncodeDecodeAndExitCodes) {
  Result r = runBinary("encode --count 3 019570997696 288000001", "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "30340131C8616E40112A8801\n30340131C8616E40112A8802\n30340131C8616E40112A8803\n");

  r = runBinary("decode", "30340131C8616E40112A8801\n30340131C8616E40112A8802\nnope\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.substr(0, kDecodedExample.size()), kDecodedExample);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
  EXPECT_EQ(r.err, "sgtin96: line 3: EPC 'nope' has 4 characters; it must have 24\n");

  r = runBinary("bogus", "");
  EXPECT_EQ(r.code, 2);
}

TEST(CliBinary, StreamsManyLines) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "30340131C8616E40112A8801\r\n";
  const Result r = runBinary("decode", input);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.size(), kDecodedExample.size() * 100000);
}

}  // namespace
}  // namespace orvanel::cli
