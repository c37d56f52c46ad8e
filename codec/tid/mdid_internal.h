// What the MDID list's pieces share: its state, sorted for lookups, and the bounds of a name.
#pragma once

#include <orvanel/tid.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/tid/layout.h"

namespace orvanel {

struct MdidList::State {
  struct Maker {
    std::uint16_t mdid;
    std::string name;
  };
  struct Model {
    std::uint16_t mdid, tmn;
    std::string name;
  };
  std::vector<Maker> makers;  // by MDID, each once
  std::vector<Model> models;  // by MDID, then TMN, each pair once

  // Sorted, each maker and model kept where first listed, and returned as a list.
  static MdidList build(std::vector<Maker> makers, std::vector<Model> models);
};

namespace tid {

// The longest name kept, in bytes: GS1's are a few dozen; a longer one is cut at a character.
inline constexpr std::size_t kMaxName = 256;

}  // namespace tid
}  // namespace orvanel
