// The records sgtin96 prints of an SGTIN-96 EPC: its columns written as text
// into one scratch area, for decode (checked or raw) and encode (long or short).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include <orvanel/sgtin96.hpp>
#include "sgtin96_table.h"

namespace orvanel::cli::sgtin96 {

// The values of one record, written into a scratch area they point into.
class Record {
 public:
  std::span<const std::string_view> values() const { return {values_.data(), count_}; }

  // The columns of a kTdsRecord for an EPC that orvanel::sgtin96::check accepts.
  void fillTds(std::string_view epc, const orvanel::sgtin96::Fields& f);

  // The columns of a kRawRecord, the window's texts, for partitions 0 to 6.
  void fillRaw(std::string_view epc, const orvanel::sgtin96::Fields& f);

  // The EPC alone, or with its urn_body.
  void fillShort(std::string_view epc, const orvanel::sgtin96::Fields& f, bool withUrn);

 private:
  void start(std::string_view epc) {
    at_ = mark_ = scratch_.data();
    values_[0] = epc;
    count_ = 1;
  }
  void add(char* end) {
    values_[count_++] = {mark_, static_cast<std::size_t>(end - mark_)};
    at_ = mark_ = end;
  }

  std::array<char, 512> scratch_{};
  std::array<std::string_view, kColumns.size()> values_{};
  std::size_t count_ = 0;
  char* at_ = nullptr;
  char* mark_ = nullptr;
};

}  // namespace orvanel::cli::sgtin96
