// GS1 Application Identifiers (AIs) as an EPC's GS1 forms carry them: the
// element string "(01)80614141123458(21)6789", the GS1 Digital Link URI and
// GS1 AI JSON all write one ordered list of AI and value.
#pragma once

#include <string>
#include <vector>

namespace orvanel::tds {

struct AiElement {
  std::string ai;     // two to four digits, such as "01" or "8003"
  std::string value;  // as the element string writes it: digits, or GS1 AI encodable characters
  friend bool operator==(const AiElement&, const AiElement&) = default;
};
using AiList = std::vector<AiElement>;

}  // namespace orvanel::tds
