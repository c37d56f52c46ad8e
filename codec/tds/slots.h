// The working storage of one EPC of one scheme: its slots, one per field TDT names (the EPC's own
// fields first, then those its levels derive), holding text in a fixed arena; and the slots
// found by name, filled from a NumberedEpc and made into one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "codec/tds/epc.h"
#include "codec/tds/scheme.h"

namespace orvanel::tds::numbered {

// The bytes every field of one EPC takes together, its text levels' included: far more than the
// longest scheme writes (ADI-var's tag URI, under 200), so that only a text too long for its
// level fills it, and is refused (WrongLength) when it does.
constexpr std::size_t kSlotArenaBytes = 4096;

class Slots {
 public:
  // The scheme's slots, all empty; no slot past them is ever read or written.
  explicit Slots(const Scheme& s) {
    std::fill_n(view_.begin(), std::min(s.slots.size(), view_.size()), std::string_view{});
  }
  std::string_view operator[](std::size_t i) const { return view_[i]; }
  // Room for n characters at the returned pointer (nullptr when the arena is full), then
  // take() the ones written there into a slot.
  char* room(std::size_t n) { return n <= arena_.size() - used_ ? arena_.data() + used_ : nullptr; }
  void take(std::size_t slot, const char* end) {
    const std::size_t n = std::size_t(end - (arena_.data() + used_));
    view_[slot] = std::string_view(arena_.data() + used_, n);
    used_ += n;
  }
  // false when the arena is full
  bool set(std::size_t slot, std::string_view text) {
    const std::size_t from = used_;
    if (!append(text)) return false;
    finish(slot, from);
    return true;
  }
  void refer(std::size_t slot, std::string_view text) { view_[slot] = text; }
  // Start a text to be appended a character at a time, then finished into a slot.
  std::size_t mark() const { return used_; }
  bool append(std::string_view text) {
    if (text.size() > arena_.size() - used_) return false;
    std::copy(text.begin(), text.end(), arena_.begin() + used_);
    used_ += text.size();
    return true;
  }
  bool push(char c) {
    if (used_ == arena_.size()) return false;
    arena_[used_++] = c;
    return true;
  }
  void finish(std::size_t slot, std::size_t from) {
    view_[slot] = std::string_view(arena_.data() + from, used_ - from);
  }

 private:
  std::array<std::string_view, kMaxSlots> view_;  // the scheme's slots cleared by the constructor
  std::array<char, kSlotArenaBytes> arena_;       // not cleared: only the bytes written are read
  std::size_t used_ = 0;
};

// The scheme's slot of that name; kMaxSlots for none.
std::size_t slotNamed(const Scheme& s, std::string_view name);

// The length of the GS1 Company Prefix in its slot; -1 for a scheme without one.
int companyPrefixLength(const Scheme& s, const Slots& slots);

// The EPC's fields as slots (they refer to its strings), and slots as an EPC, written into one
// whose strings' storage is used again; `option` is the option the slots were read or checked
// by, -1 for none.
inline void fromEpc(const NumberedEpc& epc, Slots& slots) {
  for (std::size_t i = 0; i < epc.scheme->valueFields; ++i) slots.refer(i, epc.fields[i]);
}
void toEpc(const Scheme& s, const Slots& slots, int option, NumberedEpc& epc);
NumberedEpc toEpc(const Scheme& s, const Slots& slots, int option = -1);

}  // namespace orvanel::tds::numbered
