// sgtin96's English for the refusals of the SGTIN-96 rules; epc's is the
// library's own, orvanel::describe (<orvanel/refusal.hpp>).
#pragma once

#include <string>

#include <orvanel/refusal.hpp>

namespace orvanel::cli {

// sgtin96's sentences for the refusals of the SGTIN-96 rules (<orvanel/sgtin96.hpp>),
// worded as its scripts have always seen them; the offending text is the
// refusal's detail.
std::string describeSgtin96(const Refusal& refusal);

}  // namespace orvanel::cli
