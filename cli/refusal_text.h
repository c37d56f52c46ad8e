// The command line's English for the codec's refusals (codec/tds/refusal.h):
// one sentence template per kind, filled from the refusal's data.
#pragma once

#include <string>

#include "codec/tds/refusal.h"

namespace orvanel::cli {

std::string describe(const tds::Refusal& refusal);

}  // namespace orvanel::cli
