// The MDID list's lookups and its stored form.
#include <algorithm>
#include <utility>

#include "codec/tds/refuse.h"
#include "codec/tds/stored_form.h"
#include "codec/tid/mdid_internal.h"

namespace orvanel {
namespace {

using tds::refuse;
using tds::stored::fnv1a;
using tds::stored::get;
using tds::stored::put;

// The compact form (integers little-endian):
//   0  "OMDL"       magic
//   4  u16 version  1
//   6  u16          0
//   8  u32 makers
//  12  u32 models
//  16  u64 checksum FNV-1a 64 of every byte from offset 24 on
//  24  each maker:  u16 MDID, u16 name length, the name
//      each model:  u16 MDID, u16 TMN, u16 name length, the name
// in the order the State keeps them.
constexpr std::string_view kMagic = "OMDL";
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeader = 24;

}  // namespace

MdidList::MdidList() : state_(std::make_unique<State>()) {}
MdidList::~MdidList() = default;
MdidList::MdidList(MdidList&& other) noexcept
    : state_(std::exchange(other.state_, std::make_unique<State>())) {}
MdidList& MdidList::operator=(MdidList&& other) noexcept {
  std::swap(state_, other.state_);
  return *this;
}

MdidList MdidList::State::build(std::vector<Maker> makers, std::vector<Model> models) {
  std::stable_sort(makers.begin(), makers.end(),
                   [](const Maker& a, const Maker& b) { return a.mdid < b.mdid; });
  makers.erase(std::unique(makers.begin(), makers.end(),
                           [](const Maker& a, const Maker& b) { return a.mdid == b.mdid; }),
               makers.end());
  auto key = [](const Model& m) { return std::pair(m.mdid, m.tmn); };
  std::stable_sort(models.begin(), models.end(),
                   [&](const Model& a, const Model& b) { return key(a) < key(b); });
  models.erase(std::unique(models.begin(), models.end(),
                           [&](const Model& a, const Model& b) { return key(a) == key(b); }),
               models.end());
  MdidList list;
  list.state_->makers = std::move(makers);
  list.state_->models = std::move(models);
  return list;
}

std::string_view MdidList::manufacturer(unsigned mdid) const noexcept {
  const auto& makers = state_->makers;
  const auto it = std::lower_bound(makers.begin(), makers.end(), mdid,
                                   [](const State::Maker& m, unsigned v) { return m.mdid < v; });
  return it != makers.end() && it->mdid == mdid ? std::string_view(it->name) : std::string_view();
}

std::string_view MdidList::model(unsigned mdid, unsigned tmn) const noexcept {
  const auto& models = state_->models;
  const auto wanted = std::pair(mdid, tmn);
  const auto it = std::lower_bound(models.begin(), models.end(), wanted,
                                   [](const State::Model& m, std::pair<unsigned, unsigned> v) {
                                     return std::pair<unsigned, unsigned>(m.mdid, m.tmn) < v;
                                   });
  return it != models.end() && it->mdid == mdid && it->tmn == tmn ? std::string_view(it->name)
                                                                  : std::string_view();
}

std::size_t MdidList::size() const noexcept { return state_->makers.size(); }
std::size_t MdidList::models() const noexcept { return state_->models.size(); }

std::string MdidList::serialise() const {
  std::string out(kMagic);
  put(out, kVersion, 2);
  put(out, 0, 2);
  put(out, state_->makers.size(), 4);
  put(out, state_->models.size(), 4);
  put(out, 0, 8);
  for (const auto& m : state_->makers) {
    put(out, m.mdid, 2);
    put(out, m.name.size(), 2);
    out += m.name;
  }
  for (const auto& m : state_->models) {
    put(out, m.mdid, 2);
    put(out, m.tmn, 2);
    put(out, m.name.size(), 2);
    out += m.name;
  }
  const std::uint64_t sum = fnv1a(std::string_view(out).substr(kHeader));
  for (int i = 0; i < 8; ++i) out[16 + std::size_t(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  return out;
}

// Refuses anything serialise() did not write: wrong magic (UnknownHeader), version
// (OutOfRange), checksum (BadCheckDigit), or records that overrun, are out of order or out of
// range, or leave bytes over (Malformed, at the record).
Result<MdidList> MdidList::deserialise(std::string_view bytes) {
  if (bytes.size() < kHeader) {
    return refuse(RefusalKind::WrongLength, {}, 0, bytes.size(), kHeader, 0);
  }
  if (!bytes.starts_with(kMagic)) {
    Refusal r = refuse(RefusalKind::UnknownHeader);
    r.detail = std::string(bytes.substr(0, 4));
    return r;
  }
  if (get(bytes, 4, 2) != kVersion || get(bytes, 6, 2) != 0) {
    return refuse(RefusalKind::OutOfRange, "version", 4, 2, kVersion, kVersion);
  }
  const std::uint64_t sum = fnv1a(bytes.substr(kHeader));
  if (get(bytes, 16, 8) != sum) {
    return refuse(RefusalKind::BadCheckDigit, "checksum", 16, 8, 0, sum);
  }
  const std::uint64_t makers = get(bytes, 8, 4), models = get(bytes, 12, 4);
  std::size_t at = kHeader;
  auto malformed = [&] { return refuse(RefusalKind::Malformed, "record", at); };
  // A name of `length` bytes at `from`, if the bytes hold it.
  auto name = [&](std::size_t from, std::size_t length, std::string& out) {
    if (length > tid::kMaxName || from + length > bytes.size()) return false;
    out.assign(bytes.substr(from, length));
    return true;
  };
  MdidList list;
  State& s = *list.state_;
  for (std::uint64_t i = 0; i < makers; ++i) {
    if (at + 4 > bytes.size()) return malformed();
    State::Maker m{std::uint16_t(get(bytes, at, 2)), {}};
    if (m.mdid > tid::kMaxMdid || (!s.makers.empty() && s.makers.back().mdid >= m.mdid) ||
        !name(at + 4, get(bytes, at + 2, 2), m.name)) {
      return malformed();
    }
    at += 4 + m.name.size();
    s.makers.push_back(std::move(m));
  }
  for (std::uint64_t i = 0; i < models; ++i) {
    if (at + 6 > bytes.size()) return malformed();
    State::Model m{std::uint16_t(get(bytes, at, 2)), std::uint16_t(get(bytes, at + 2, 2)), {}};
    const bool ordered = s.models.empty() || std::pair(s.models.back().mdid, s.models.back().tmn) <
                                                 std::pair(m.mdid, m.tmn);
    if (m.mdid > tid::kMaxMdid || m.tmn > tid::kMaxTmn || !ordered ||
        !name(at + 6, get(bytes, at + 4, 2), m.name)) {
      return malformed();
    }
    at += 6 + m.name.size();
    s.models.push_back(std::move(m));
  }
  if (at != bytes.size()) return malformed();
  return list;
}

}  // namespace orvanel
