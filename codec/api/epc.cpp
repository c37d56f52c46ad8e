// The library's EPC and GCP table over the codec: every scheme's EPC is the codec's AnyEpc, read
// and written by codec/tds/any.h.
#include <orvanel/epc.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "codec/tds/any.h"
#include "codec/tds/chars.h"
#include "codec/text.h"
#include "orvanel/version.h"

namespace orvanel {

struct Epc::State {
  tds::AnyEpc any;
};

struct GcpTable::State {
  tds::GcpTable table;
};

namespace {

constexpr std::uint16_t formBits(std::initializer_list<Form> forms) {
  std::uint16_t bits = 0;
  for (Form f : forms) bits |= std::uint16_t(1U << unsigned(f));
  return bits;
}
constexpr std::uint16_t kAiForms = formBits({Form::ElementString, Form::DigitalLink, Form::AiJson});
// The forms of the bits alone, which every scheme has.
constexpr std::uint16_t kBinaryForms =
    formBits({Form::Hex, Form::Bits, Form::RawUri, Form::DigitalLinkHex, Form::DigitalLinkBase64});

// Every scheme: the numbered ones from their tables, then the '+' ones in the artefacts' order.
const std::vector<SchemeInfo>& schemeTable() {
  static const std::vector<SchemeInfo> table = [] {
    std::vector<SchemeInfo> out;
    for (const tds::Scheme* s : tds::schemes()) {
      const auto filter = tds::filterMaximum(*s);
      const bool ais = s->level(tds::Level::AiJson).present;
      std::uint16_t forms = kBinaryForms;
      if (s->level(tds::Level::TagUri).present) forms |= formBits({Form::TagUri});
      if (s->level(tds::Level::PureUri).present) forms |= formBits({Form::PureUri});
      if (s->level(tds::Level::Bare).present) forms |= formBits({Form::Bare});
      if (ais) forms |= kAiForms;
      out.push_back(
          {s->name, s->header, s->bits, false, filter.value_or(0), filter.has_value(), ais, forms});
    }
    // The '+' schemes have no tag URI (TDS 2.x section 12): their binary is their encoding.
    const std::uint16_t plusForms = kAiForms | kBinaryForms | formBits({Form::PureUri, Form::Bare});
    for (std::string_view plus : tds::plusSchemeNames()) {
      for (unsigned header = 0; header < 256; ++header) {
        const std::string_view name = tds::plusSchemeForHeader(header);
        if (name == plus) out.push_back({name, header, 0, true, 7, true, true, plusForms});
      }
    }
    return out;
  }();
  return table;
}

const SchemeInfo& noScheme() {
  static const SchemeInfo none{{}, 0, 0, false, 0, false, false, 0};
  return none;
}

tds::AnyOptions anyOptions(const ReadOptions& o) {
  tds::AnyOptions any;
  any.scheme = o.scheme;
  any.filter = o.filter;
  any.companyPrefixLength = o.companyPrefixLength;
  any.gcp = o.gcp ? &o.gcp->state().table : nullptr;
  return any;
}

// A company prefix length is one GS1 assigns (4 to 12 digits) or -1, none given: one rule for
// every caller, whatever its own checks.
std::optional<Refusal> refusedOptions(const ReadOptions& o) {
  const int length = o.companyPrefixLength;
  if (length == -1 || (length >= kShortestCompanyPrefix && length <= kLongestCompanyPrefix)) {
    return std::nullopt;
  }
  Refusal r{RefusalKind::OutOfRange, "company prefix length"};
  r.minimum = kShortestCompanyPrefix;
  r.maximum = kLongestCompanyPrefix;
  r.detail = std::to_string(length);
  return r;
}

// Forms there are, and where one is a Digital Link, a stem it may start with.
std::optional<Refusal> refusedForms(std::span<const Form> forms, std::string_view stem) {
  for (const Form form : forms) {
    if (static_cast<std::size_t>(form) >= kFormNames.size()) {
      return Refusal{RefusalKind::UnknownForm};
    }
    if (form == Form::DigitalLink || form == Form::DigitalLinkHex ||
        form == Form::DigitalLinkBase64) {
      // A stream's records share one stem: the last the thread found good is not checked again.
      thread_local std::string good{kDefaultDigitalLinkStem};
      if (stem != good) {
        if (auto r = tds::checkDigitalLinkStem(stem)) return r;
        good = stem;
      }
    }
  }
  return std::nullopt;
}

// The codec's EPC of an Epc: the empty one for an Epc that was moved from.
const tds::AnyEpc& anyOf(const std::unique_ptr<Epc::State>& state) {
  static const tds::AnyEpc kEmpty;
  return state ? state->any : kEmpty;
}

}  // namespace

std::optional<Form> formNamed(std::string_view name) noexcept {
  const auto* at = std::find(kFormNames.begin(), kFormNames.end(), name);
  if (at == kFormNames.end()) return std::nullopt;
  return Form(at - kFormNames.begin());
}

std::span<const SchemeInfo> schemes() noexcept { return schemeTable(); }

const SchemeInfo* schemeNamed(std::string_view name) noexcept {
  for (const SchemeInfo& s : schemeTable()) {
    if (equalIgnoringCase(s.name, name)) return &s;
  }
  return nullptr;
}

std::string_view version() noexcept { return ORVANEL_VERSION; }

std::optional<Refusal> checkDigitalLinkStem(std::string_view stem) {
  return tds::checkDigitalLinkStem(stem);
}

// The empty EPC keeps no storage, as one moved from does: its first read makes it.
Epc::Epc() = default;
Epc::Epc(std::unique_ptr<State> state) : state_(std::move(state)) {}
Epc::~Epc() = default;
Epc::Epc(const Epc& other)
    : state_(other.state_ ? std::make_unique<State>(*other.state_) : nullptr) {}
// The EPC moved from keeps no storage: it is the empty EPC until it reads again.
Epc::Epc(Epc&& other) noexcept : state_(std::move(other.state_)) {}
Epc& Epc::operator=(const Epc& other) {
  if (this == &other) return *this;
  if (!other.state_) {
    state_.reset();
  } else if (state_) {
    *state_ = *other.state_;
  } else {
    state_ = std::make_unique<State>(*other.state_);
  }
  return *this;
}
Epc& Epc::operator=(Epc&& other) noexcept {
  std::swap(state_, other.state_);
  return *this;
}

Result<Epc> Epc::read(std::string_view text, const ReadOptions& options) {
  Epc epc;
  if (auto r = epc.assign(text, options)) return *r;
  return epc;
}

std::optional<Refusal> Epc::assign(std::string_view text, const ReadOptions& options) {
  if (auto r = refusedOptions(options)) return r;
  if (!state_) state_ = std::make_unique<State>();
  return tds::readAny(text, anyOptions(options), state_->any);
}

const SchemeInfo& Epc::scheme() const noexcept {
  // Every scheme's bits start with its own 8-bit header (TDS section 14.2).
  static const auto kByHeader = [] {
    std::array<const SchemeInfo*, 256> table{};
    for (const SchemeInfo& s : schemeTable()) table[s.header] = &s;
    return table;
  }();
  if (anyOf(state_).schemeName().empty()) return noScheme();
  const SchemeInfo* s = kByHeader[anyOf(state_).bits.bytes[0]];
  return s ? *s : noScheme();
}

unsigned Epc::filter() const noexcept { return anyOf(state_).filter(); }

std::vector<Field> Epc::fields() const {
  std::array<FieldView, kMostFields> views;
  std::vector<Field> out;
  for (std::size_t i = 0, n = fields(views); i < n; ++i) {
    out.push_back({std::string(views[i].name), std::string(views[i].value)});
  }
  return out;
}

static_assert(tds::kMaxValueFields <= kMostFields, "every scheme's fields are in kMostFields");

std::size_t Epc::fields(std::span<FieldView> out) const noexcept {
  if (anyOf(state_).schemeName().empty()) return 0;
  const tds::FieldList list = tds::Fields(anyOf(state_));
  for (std::size_t i = 0; i < list.size && i < out.size(); ++i) {
    out[i] = {list.items[i].name, list.items[i].value};
  }
  return list.size;
}

Result<std::string> Epc::to(Form form, std::string_view stem) const {
  std::string out;
  if (auto r = appendTo(form, stem, out)) return *r;
  return out;
}

std::optional<Refusal> Epc::appendTo(Form form, std::string_view stem, std::string& out) const {
  return appendTo(std::span(&form, 1), stem, std::span(&out, 1));
}

std::optional<Refusal> Epc::appendTo(std::span<const Form> forms, std::string_view stem,
                                     std::span<std::string> out) const {
  if (anyOf(state_).schemeName().empty()) return Refusal{RefusalKind::UnknownScheme};
  if (auto r = refusedForms(forms, stem)) return r;
  return tds::appendForms(anyOf(state_), forms, stem, out);
}

Result<std::vector<Ai>> Epc::ais() const {
  if (anyOf(state_).schemeName().empty()) return Refusal{RefusalKind::UnknownScheme};
  auto list = tds::aiListOf(anyOf(state_));
  if (!list) return list.refusal();
  std::vector<Ai> out;
  for (auto& e : *list) out.push_back({std::move(e.ai), std::move(e.value)});
  return out;
}

Result<Epc> Epc::withSerialStep(std::uint64_t step) const {
  if (anyOf(state_).schemeName().empty()) return Refusal{RefusalKind::UnknownScheme};
  auto next = tds::addToSerial(anyOf(state_), step);
  if (!next) return next.refusal();
  return Epc(std::make_unique<State>(State{std::move(*next)}));
}

std::optional<Refusal> Epc::convert(std::string_view text, const ReadOptions& options, Form form,
                                    std::string_view stem, std::string& out) {
  if (auto r = refusedOptions(options)) return r;
  if (auto r = refusedForms(std::span(&form, 1), stem)) return r;
  if (!state_) state_ = std::make_unique<State>();
  return tds::convertText(text, anyOptions(options), form, stem, state_->any, out);
}

Result<Epc> Epc::as(const ReadOptions& options) const {
  if (anyOf(state_).schemeName().empty()) return Refusal{RefusalKind::UnknownScheme};
  if (auto r = refusedOptions(options)) return *r;
  auto other = tds::convertAny(anyOf(state_), anyOptions(options));
  if (!other) return other.refusal();
  return Epc(std::make_unique<State>(State{std::move(*other)}));
}

bool operator==(const Epc& a, const Epc& b) {
  if (anyOf(a.state_).schemeName() != anyOf(b.state_).schemeName()) return false;
  if (anyOf(a.state_).schemeName().empty()) return true;
  const auto hexA = a.to(Form::Hex), hexB = b.to(Form::Hex);
  return hexA && hexB && *hexA == *hexB;
}

GcpTable::GcpTable() : state_(std::make_unique<State>()) {}
GcpTable::~GcpTable() = default;
GcpTable::GcpTable(GcpTable&& other) noexcept
    : state_(std::exchange(other.state_, std::make_unique<State>())) {}
GcpTable& GcpTable::operator=(GcpTable&& other) noexcept {
  std::swap(state_, other.state_);
  return *this;
}

Result<GcpTable> GcpTable::parse(std::string_view bytes) {
  auto table = tds::parseGcpPrefixList(bytes);
  if (!table) return table.refusal();
  GcpTable out;
  out.state_->table = std::move(*table);
  return out;
}

Result<GcpTable> GcpTable::deserialise(std::string_view bytes) {
  auto table = tds::GcpTable::deserialise(bytes);
  if (!table) return table.refusal();
  GcpTable out;
  out.state_->table = std::move(*table);
  return out;
}

std::string GcpTable::serialise() const { return state_->table.serialise(); }

std::optional<unsigned> GcpTable::lookup(std::string_view digits) const noexcept {
  if (!tds::allDigits(digits)) return std::nullopt;
  return state_->table.lookup(digits);
}

Result<std::optional<unsigned>> GcpTable::find(std::string_view digits) const {
  if (digits.empty())
    return Refusal{.kind = RefusalKind::WrongLength, .field = "digits", .minimum = 1};
  if (const auto bad = tds::firstNonDigit(digits)) {
    return Refusal{
        .kind = RefusalKind::BadCharacter, .field = "digits", .position = *bad, .length = 1};
  }
  return state_->table.lookup(digits);
}

std::string_view GcpTable::date() const noexcept { return state_->table.date(); }

std::size_t GcpTable::size() const noexcept { return state_->table.size(); }

}  // namespace orvanel
