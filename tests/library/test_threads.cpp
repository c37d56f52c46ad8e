// One GCP table, loaded once, shared by many threads that read and write EPCs through the library
// at once: each thread's results are one thread's results (and ThreadSanitizer, in make
// test-threads, sees no race).
#include <gtest/gtest.h>
#include <orvanel/epc.hpp>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> inputs() {
  std::vector<std::string> out;
  for (int i = 0; i < 400; ++i) {
    const std::string serial = std::to_string(1000 + i);
    out.push_back("(01)80614141123458(21)" + serial);
    out.push_back("https://id.gs1.org/414/0614141123452/254/" + serial);
    out.push_back("(00)106141412345678908");
    out.push_back("urn:epc:id:sgtin:0614141.812345." + serial);
  }
  return out;
}

std::string transcript(const std::vector<std::string>& texts, const orvanel::GcpTable& table) {
  std::string out;
  orvanel::ReadOptions options;
  options.gcp = &table;
  orvanel::Epc epc;
  for (const std::string& text : texts) {
    if (auto r = epc.assign(text, options)) {
      out += orvanel::describe(*r) + "\n";
      continue;
    }
    for (auto form : {orvanel::Form::Hex, orvanel::Form::TagUri, orvanel::Form::DigitalLink}) {
      if (epc.appendTo(form, orvanel::kDefaultDigitalLinkStem, out)) out += "-";
      out += "\t";
    }
    out += "\n";
  }
  return out;
}

TEST(Threads, ShareOneGcpTable) {
  const auto table = orvanel::GcpTable::parse(
      R"(<GCPPrefixFormatList date="2026-11-01"><entry prefix="0614141" gcpLength="7"/>)"
      "</GCPPrefixFormatList>");
  ASSERT_TRUE(table);
  const std::vector<std::string> texts = inputs();
  const std::string expected = transcript(texts, *table);
  ASSERT_NE(expected.find("urn:epc:tag:sgtin-96:0.0614141.812345.1000"), std::string::npos);
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] { results[t] = transcript(texts, *table); });
  }
  for (auto& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
