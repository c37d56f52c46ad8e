// The library's one refusal (<orvanel/refusal.hpp>), as the codec's modules name it.
#pragma once

#include <orvanel/refusal.hpp>

namespace orvanel::tds {

using orvanel::Refusal;
using orvanel::RefusalKind;
using orvanel::Result;

}  // namespace orvanel::tds
