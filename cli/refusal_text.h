// The command lines' English for the codec's refusals (codec/tds/refusal.h):
// epc's one sentence template per kind, filled from the refusal's data, and
// sgtin96's sentences.
#pragma once

#include <string>

#include "codec/tds/refusal.h"

namespace orvanel::cli {

std::string describe(const tds::Refusal& refusal);

// sgtin96's sentences for the refusals of the SGTIN-96 rules (codec/tds.h),
// worded as its scripts have always seen them; the offending text is the
// refusal's detail.
std::string describeSgtin96(const tds::Refusal& refusal);

}  // namespace orvanel::cli
