// The library's EPC and GCP table over the codec. An Epc holds its bits; what its scheme makes of
// them is worked out by the scheme's family (the table below): SGTIN-96 straight from its 96 bits
// (codec/epc96.h), every other scheme through the codec's record of it (codec/tds/record.h), which
// the thread keeps for the EPCs it used last, so that an EPC read and then written is decoded
// once.
#include <orvanel/epc.hpp>
#include <orvanel/sgtin96.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/chars.h"
#include "codec/tds/record.h"
#include "codec/text.h"
#include "orvanel/version.h"

namespace orvanel {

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

// A company prefix length is one GS1 assigns (4 to 12 digits) or -1, none given: one rule for
// every caller, whatever its own checks. Looked at inline, refused out of line.
constexpr bool lengthTaken(int length) noexcept {
  return length == -1 || (length >= kShortestCompanyPrefix && length <= kLongestCompanyPrefix);
}

[[gnu::cold]] Refusal lengthRefused(int length) {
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

// The library's access to an Epc's bits, and the thread's records of the EPCs it used last.
struct Epc::Internal {
  static tds::BitString bits(const Epc& e) noexcept {
    tds::BitString out;
    std::memcpy(out.bytes.data(), e.bytes_.data(), e.bytes_.size());
    out.size = e.size_;
    return out;
  }
  static unsigned header(const Epc& e) noexcept { return e.bytes_[0]; }
  static std::size_t size(const Epc& e) noexcept { return e.size_; }
  static std::int8_t companyPrefixLength(const Epc& e) noexcept { return e.companyPrefixLength_; }
  static bool same(const Epc& a, const Epc& b) noexcept {
    return a == b && a.companyPrefixLength_ == b.companyPrefixLength_;
  }

  // SGTIN-96's 96 bits as the two words epc96.h reads them.
  static epc96::Bits words(const Epc& e) noexcept {
    std::uint64_t high;
    std::uint32_t low;
    std::memcpy(&high, e.bytes_.data(), 8);
    std::memcpy(&low, e.bytes_.data() + 8, 4);
    return {bigEndian(high), bigEndian(low)};
  }
  static void setWords(epc96::Bits bits, Epc& e) noexcept {
    e.bytes_ = {};
    const std::uint64_t high = bigEndian(bits.high);
    const std::uint32_t low = bigEndian(bits.low);
    std::memcpy(e.bytes_.data(), &high, 8);
    std::memcpy(e.bytes_.data() + 8, &low, 4);
    e.size_ = sgtin96::kEpcBits;
    e.companyPrefixLength_ = -1;
  }
  // The bytes of a word most significant first, as the bits are held, and back.
  static std::uint64_t bigEndian(std::uint64_t w) noexcept {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
    return w;
  }
  static std::uint32_t bigEndian(std::uint32_t w) noexcept {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(w);
    return w;
  }

  // The codec's EPC as an Epc's bits, and as the thread's record of them.
  static std::optional<Refusal> keep(const tds::Record& record, Epc& e) noexcept {
    if (record.bits.size > kMaxBits || record.bits.size == 0) {
      return Refusal{.kind = RefusalKind::WrongLength, .maximum = kMaxBits};
    }
    // Zero past the bits, so that equal EPCs have equal bytes.
    const std::size_t size = record.bits.size, whole = size / 8;
    e.bytes_ = {};
    std::memcpy(e.bytes_.data(), record.bits.bytes.data(), whole);
    if (size % 8)
      e.bytes_[whole] = std::uint8_t(record.bits.bytes[whole] & (0xFF00U >> (size % 8)));
    e.size_ = std::uint16_t(size);
    e.companyPrefixLength_ = std::int8_t(record.plus() ? record.companyPrefixLength : -1);
    return std::nullopt;
  }
};

namespace {

using Internal = Epc::Internal;

// What the codec made of an EPC's bits, kept by the thread for the two EPCs it used last (a batch
// steps from one to the next): reading fills one, and writing the EPC then finds it.
struct Kept {
  Epc epc;  // whose bits; the empty EPC for none
  tds::Record record;
};
struct Records {
  std::array<Kept, 2> slots;
  unsigned used = 0;  // the slot used last

  // The slot not used last for a new record, its old one forgotten; its storage is used again.
  Kept& fresh() {
    used ^= 1U;
    slots[used].epc = Epc();
    return slots[used];
  }
};
thread_local Records records;

// The codec's record of an EPC of a numbered or '+' scheme: the thread's, or decoded from its
// bits, which were a valid EPC's when the library made them.
const tds::Record& recordOf(const Epc& epc) {
  // The slot used last first: an EPC just read, then written form after form.
  for (const unsigned i : {records.used, records.used ^ 1U}) {
    if (Internal::same(records.slots[i].epc, epc)) {
      records.used = i;
      return records.slots[i].record;
    }
  }
  Kept& r = records.fresh();
  const tds::BitString bits = Internal::bits(epc);
  if (!tds::plusSchemeForHeader(Internal::header(epc)).empty()) {
    auto plus = tds::decodePlus(bits);
    if (plus) r.record.values = std::move(*plus);
  } else {
    auto numbered = tds::decode(bits);
    if (numbered) r.record.values = std::move(*numbered);
  }
  r.record.bits = bits;
  r.record.companyPrefixLength = Internal::companyPrefixLength(epc);
  r.epc = epc;
  return r.record;
}

// A record just made into `epc`, the thread keeping it for the writes that follow.
std::optional<Refusal> keepRecord(Kept& r, Epc& epc) {
  if (auto refused = Internal::keep(r.record, epc)) return refused;
  r.epc = epc;
  return std::nullopt;
}

std::optional<Refusal> keepValue(tds::Record&& record, Epc& epc) {
  Kept& r = records.fresh();
  r.record = std::move(record);
  return keepRecord(r, epc);
}

// ---- the scheme families ----
// Each scheme's bits are read and written by the fastest code there is for its family, chosen by
// the header: SGTIN-96, the commonest by far, straight from its bits; the numbered schemes of TDT
// and the '+' and '++' schemes through the codec's record. A family's writer writes the forms it
// has code of its own for, and leaves the others (false) to the record's.

// SGTIN-96 hex (24 digits, header 30) read as it is asked for (no scheme or filter to convert
// to): its fields split from its bits and held to GS1's rules by sgtin96::check. False leaves
// the text to the general reader, which refuses what this does not take with its reason.
bool readSgtin96Hex(std::string_view text, const ReadOptions& o, Epc& epc) noexcept {
  if (text.size() != sgtin96::kEpcHexDigits || text[0] != '3' || text[1] != '0' ||
      !(o.scheme.empty() || equalIgnoringCase(o.scheme, "SGTIN-96")) || o.filter) {
    return false;
  }
  epc96::Bits bits;
  sgtin96::Fields f{};
  if (!epc96::parseHex(text, bits) || !epc96::split(bits, f) || sgtin96::check(f)) return false;
  Internal::setWords(bits, epc);
  return true;
}

sgtin96::Fields sgtin96Fields(const Epc& epc) noexcept {
  sgtin96::Fields f{};
  epc96::split(Internal::words(epc), f);
  return f;
}

constexpr std::string_view kRawUri96 = "urn:epc:raw:96.x";

// The forms of an SGTIN-96 that need no stem, each written by writeSgtin96Form into kSgtin96Room
// bytes; the element string and Digital Link besides, which share one GTIN (appendSgtin96).
constexpr std::size_t kSgtin96Room = sgtin96::kEpcBits;
static_assert(kSgtin96Room >= sgtin96::kLongestForm);
constexpr bool writesInPlace(Form form) noexcept {
  return form == Form::Hex || form == Form::Bits || form == Form::TagUri || form == Form::PureUri ||
         form == Form::RawUri;
}
constexpr bool sgtin96Writes(Form form) noexcept {
  return writesInPlace(form) || form == Form::ElementString || form == Form::DigitalLink;
}

// A form that writesInPlace() from `start` on; returns the end.
[[gnu::always_inline]] inline char* writeSgtin96Form(const sgtin96::Fields& f, epc96::Bits bits,
                                                     Form form, char* const start) {
  switch (form) {
    case Form::Hex: epc96::writeHex(bits, start); return start + sgtin96::kEpcHexDigits;
    case Form::Bits: epc96::writeBitText(bits, start); return start + sgtin96::kEpcBits;
    case Form::TagUri: return sgtin96::writeTagUri(f, start);
    case Form::PureUri: return sgtin96::writePureIdentityUri(f, start);
    case Form::RawUri: {
      char* const hex = std::copy(kRawUri96.begin(), kRawUri96.end(), start);
      epc96::writeHex(bits, hex);
      return hex + sgtin96::kEpcHexDigits;
    }
    default: return start;
  }
}

// The forms of an SGTIN-96, when it has code of its own for each; false leaves them all to the
// record's writer. Each is written on the stack and appended.
bool appendSgtin96(const Epc& epc, std::span<const Form> forms, std::string_view stem,
                   std::span<std::string> out) {
  const std::size_t n = std::min(forms.size(), out.size());
  if (!std::all_of(forms.begin(), forms.begin() + n, sgtin96Writes)) return false;
  const epc96::Bits bits = Internal::words(epc);
  sgtin96::Fields f{};
  epc96::split(bits, f);
  stem = tds::stemOfLink(stem);
  std::array<char, kSgtin96Room> text;
  // The two GS1 forms, written once when one is asked for: a stem has at most 1,024 bytes.
  std::array<char, tds::kMaxDigitalLinkStem + 2 * sgtin96::kLongestForm> gs1Text;
  std::optional<sgtin96::Gs1FormsEnd> gs1;
  for (std::size_t i = 0; i < n; ++i) {
    const char* from = text.data();
    const char* to = nullptr;
    if (writesInPlace(forms[i])) {
      to = writeSgtin96Form(f, bits, forms[i], text.data());
    } else {
      if (!gs1) gs1 = sgtin96::writeGs1Forms(f, stem, gs1Text.data());
      const bool link = forms[i] == Form::DigitalLink;
      from = link ? gs1->elementString : gs1Text.data();
      to = link ? gs1->digitalLink : gs1->elementString;
    }
    out[i].append(from, std::size_t(to - from));
  }
  return true;
}

// SGTIN-96's fields, in the order of its definition, their values written into `text`.
std::size_t sgtin96FieldsInto(const Epc& epc, std::span<FieldView> out, std::string& text) {
  const sgtin96::Fields f = sgtin96Fields(epc);
  std::array<char, sgtin96::kLongestForm> written;
  char* const item = sgtin96::writeCompanyPrefix(f, written.data());
  char* const serial = sgtin96::writeItemReference(f, item);
  char* const end = sgtin96::writeSerial(f, serial);
  text.assign(written.data(), end);
  const std::size_t itemAt = std::size_t(item - written.data()),
                    serialAt = std::size_t(serial - written.data());
  const std::string_view all = text;
  const std::string_view values[] = {all.substr(0, itemAt), all.substr(itemAt, serialAt - itemAt),
                                     all.substr(serialAt)};
  for (std::size_t i = 0; i < sgtin96::kFieldNames.size() && i < out.size(); ++i) {
    out[i] = {sgtin96::kFieldNames[i], values[i]};
  }
  return sgtin96::kFieldNames.size();
}

enum class Family : std::uint8_t { None, Sgtin96, Record };

Family familyOf(const Epc& epc) noexcept {
  if (Internal::size(epc) == 0) return Family::None;
  if (Internal::header(epc) == sgtin96::kEpcHeader && Internal::size(epc) == sgtin96::kEpcBits) {
    return Family::Sgtin96;
  }
  return Family::Record;
}

}  // namespace

// The EPC moved from is the empty one.
static const Epc kNoEpc;

Epc::Epc(Epc&& other) noexcept : Epc(static_cast<const Epc&>(other)) { other = kNoEpc; }
Epc& Epc::operator=(Epc&& other) noexcept {
  if (this != &other) {
    *this = static_cast<const Epc&>(other);
    other = kNoEpc;
  }
  return *this;
}

Result<Epc> Epc::read(std::string_view text, const ReadOptions& options) {
  Epc epc;
  if (auto r = epc.assign(text, options)) return *r;
  return epc;
}

std::optional<Refusal> Epc::assign(std::string_view text, const ReadOptions& options) {
  if (!lengthTaken(options.companyPrefixLength)) {
    return lengthRefused(options.companyPrefixLength);
  }
  if (readSgtin96Hex(text, options, *this)) return std::nullopt;
  Kept& kept = records.fresh();
  if (auto r = tds::readRecord(text, options, kept.record)) return r;
  return keepRecord(kept, *this);
}

const SchemeInfo& Epc::scheme() const noexcept {
  // Every scheme's bits start with its own 8-bit header (TDS section 14.2).
  static const auto kByHeader = [] {
    std::array<const SchemeInfo*, 256> table{};
    for (const SchemeInfo& s : schemeTable()) table[s.header] = &s;
    return table;
  }();
  const SchemeInfo* s = size_ ? kByHeader[bytes_[0]] : nullptr;
  return s ? *s : noScheme();
}

unsigned Epc::filter() const noexcept {
  switch (familyOf(*this)) {
    case Family::None: return 0;
    case Family::Sgtin96: return sgtin96Fields(*this).filter;
    case Family::Record: break;
  }
  try {
    return recordOf(*this).filter();
  } catch (...) {
    return 0;  // the thread's record could not be made (out of memory)
  }
}

std::vector<Field> Epc::fields() const {
  std::array<FieldView, kMostFields> views;
  std::string text;
  std::vector<Field> out;
  for (std::size_t i = 0, n = fields(views, text); i < n; ++i) {
    out.push_back({std::string(views[i].name), std::string(views[i].value)});
  }
  return out;
}

static_assert(tds::kMaxValueFields <= kMostFields, "every scheme's fields are in kMostFields");

std::size_t Epc::fields(std::span<FieldView> out, std::string& text) const {
  text.clear();
  switch (familyOf(*this)) {
    case Family::None: return 0;
    case Family::Sgtin96: return sgtin96FieldsInto(*this, out, text);
    case Family::Record: break;
  }
  const tds::FieldList list = tds::Fields(recordOf(*this));
  std::array<std::size_t, kMostFields + 1> at{};
  for (std::size_t i = 0; i < list.size; ++i) {
    text += list.items[i].value;
    at[i + 1] = text.size();
  }
  for (std::size_t i = 0; i < list.size && i < out.size(); ++i) {
    out[i] = {list.items[i].name, std::string_view(text).substr(at[i], at[i + 1] - at[i])};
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

Result<std::size_t> Epc::writeTo(Form form, std::string_view stem, std::span<char> out) const {
  // A form of an SGTIN-96 that needs no stem: written in place, or on the stack into a buffer
  // shorter than the room it may take.
  if (familyOf(*this) == Family::Sgtin96 && writesInPlace(form)) {
    const epc96::Bits bits = Internal::words(*this);
    sgtin96::Fields f{};
    epc96::split(bits, f);
    if (out.size() >= kSgtin96Room) {
      return std::size_t(writeSgtin96Form(f, bits, form, out.data()) - out.data());
    }
    std::array<char, kSgtin96Room> text;
    const auto n = std::size_t(writeSgtin96Form(f, bits, form, text.data()) - text.data());
    if (n <= out.size()) std::copy_n(text.data(), n, out.data());
    return n;
  }
  // The thread's text, kept from one call to the next: a loop of writes asks for no memory.
  thread_local std::string text;
  text.clear();
  if (auto r = appendTo(form, stem, text)) return *r;
  if (text.size() <= out.size()) std::copy(text.begin(), text.end(), out.data());
  return text.size();
}

std::optional<Refusal> Epc::appendTo(std::span<const Form> forms, std::string_view stem,
                                     std::span<std::string> out) const {
  if (size_ == 0) return Refusal{RefusalKind::UnknownScheme};
  if (auto r = refusedForms(forms, stem)) return r;
  if (familyOf(*this) == Family::Sgtin96 && appendSgtin96(*this, forms, stem, out)) {
    return std::nullopt;
  }
  return tds::appendForms(recordOf(*this), forms, stem, out);
}

Result<std::vector<Ai>> Epc::ais() const {
  if (size_ == 0) return Refusal{RefusalKind::UnknownScheme};
  auto list = tds::aiListOf(recordOf(*this));
  if (!list) return list.refusal();
  std::vector<Ai> out;
  for (auto& e : *list) out.push_back({std::move(e.ai), std::move(e.value)});
  return out;
}

Result<Epc> Epc::withSerialStep(std::uint64_t step) const {
  if (size_ == 0) return Refusal{RefusalKind::UnknownScheme};
  auto next = tds::addToSerial(recordOf(*this), step);
  if (!next) return next.refusal();
  Epc out;
  if (auto r = keepValue(std::move(*next), out)) return *r;
  return out;
}

std::optional<Refusal> Epc::convert(std::string_view text, const ReadOptions& options, Form form,
                                    std::string_view stem, std::string& out) {
  if (!lengthTaken(options.companyPrefixLength)) {
    return lengthRefused(options.companyPrefixLength);
  }
  if (auto r = refusedForms(std::span(&form, 1), stem)) return r;
  if (sgtin96Writes(form) && readSgtin96Hex(text, options, *this)) {
    appendSgtin96(*this, std::span(&form, 1), stem, std::span(&out, 1));
    return std::nullopt;
  }
  Kept& kept = records.fresh();
  const std::size_t from = out.size();
  if (auto r = tds::convertText(text, options, form, stem, kept.record, out)) {
    // A form the scheme lacks is refused once the text was read: the EPC is kept, to name it.
    if (r->kind == RefusalKind::DoesNotFit && r->field.empty()) keepRecord(kept, *this);
    return r;
  }
  if (auto r = keepRecord(kept, *this)) {
    out.resize(from);
    return r;
  }
  return std::nullopt;
}

Result<Epc> Epc::as(const ReadOptions& options) const {
  if (size_ == 0) return Refusal{RefusalKind::UnknownScheme};
  if (!lengthTaken(options.companyPrefixLength)) {
    return lengthRefused(options.companyPrefixLength);
  }
  auto other = tds::convertRecord(recordOf(*this), options);
  if (!other) return other.refusal();
  Epc out;
  if (auto r = keepValue(std::move(*other), out)) return *r;
  return out;
}

bool operator==(const Epc& a, const Epc& b) noexcept {
  return a.size_ == b.size_ && a.bytes_ == b.bytes_;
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
