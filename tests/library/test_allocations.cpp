// An SGTIN-96 read from hex and written asks for no memory: the Epc holds its bits itself, and a
// caller that keeps its strings from one EPC to the next writes into their storage. Every
// allocation of the program is counted while `counting` is set, through its own operator new.
#include <orvanel/epc.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace {
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using orvanel::Epc;
using orvanel::Form;

// The allocations `work` makes, once it has run once (the thread's first use of a form may
// make what it keeps).
template <class Work>
std::size_t allocationsOf(Work work) {
  work();
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations;
}

TEST(Allocations, AnSgtin96ReadFromHexAndWrittenAsksForNoMemory) {
  constexpr std::array<std::string_view, 3> kTexts = {
      "30340242201d8840009efdf7", "3074257bf7194e4000001a85", "3074257BF7194E4000001A85"};
  constexpr std::array<Form, 7> kForms = {Form::Hex,        Form::Bits,   Form::TagUri,
                                          Form::PureUri,    Form::RawUri, Form::ElementString,
                                          Form::DigitalLink};
  std::string out(1024, '\0');
  std::array<std::string, kForms.size()> outs;
  for (auto& s : outs) s.reserve(1024);
  std::array<orvanel::FieldView, orvanel::kMostFields> views;
  std::string values(256, '\0');
  Epc epc;
  for (const std::string_view text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(allocationsOf([&] { ASSERT_TRUE(Epc::read(text)); }), 0U);
    EXPECT_EQ(allocationsOf([&] { ASSERT_FALSE(epc.assign(text)); }), 0U);
    for (const Form form : kForms) {
      SCOPED_TRACE(orvanel::kFormNames[std::size_t(form)]);
      EXPECT_EQ(allocationsOf([&] {
                  out.clear();
                  ASSERT_FALSE(epc.appendTo(form, orvanel::kDefaultDigitalLinkStem, out));
                }),
                0U);
      EXPECT_EQ(allocationsOf([&] {
                  out.clear();
                  ASSERT_FALSE(epc.convert(text, {}, form, "https://example.com", out));
                }),
                0U);
    }
    EXPECT_EQ(allocationsOf([&] {
                for (auto& s : outs) s.clear();
                ASSERT_FALSE(epc.appendTo(kForms, orvanel::kDefaultDigitalLinkStem, outs));
              }),
              0U);
    EXPECT_EQ(allocationsOf([&] { ASSERT_EQ(epc.fields(views, values), 3U); }), 0U);
    std::array<char, 256> buffer;
    for (const Form form : kForms) {
      EXPECT_EQ(allocationsOf([&] {
                  ASSERT_TRUE(epc.writeTo(form, orvanel::kDefaultDigitalLinkStem, buffer));
                }),
                0U);
    }
    EXPECT_EQ(allocationsOf([&] {
                const Epc copy = epc;
                ASSERT_EQ(copy, epc);
              }),
              0U);
  }
  // What was written is the EPC's (TDS 1.13's worked example), not only quick.
  EXPECT_EQ(outs[2], "urn:epc:tag:sgtin-96:3.0614141.812345.6789");
}

}  // namespace
