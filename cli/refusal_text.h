// sgtin96's English for the refusals of the SGTIN-96 rules; epc's is the
// library's own, orvanel::describe (<orvanel/refusal.hpp>).
#pragma once

#include <string>

#include "codec/tds/refusal.h"

namespace orvanel::cli {

// sgtin96's sentences for the refusals of the SGTIN-96 rules (codec/tds.h),
// worded as its scripts have always seen them; the offending text is the
// refusal's detail.
std::string describeSgtin96(const tds::Refusal& refusal);

}  // namespace orvanel::cli
