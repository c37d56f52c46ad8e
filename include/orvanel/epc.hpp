/// \file
/// Orvanel's EPC: one value type for an Electronic Product Code of any scheme of GS1's Tag Data
/// Translation 2.2 (the numbered schemes of TDS 1.13, SGTIN-96 ... USDOD-96, CPI-var, ADI-var,
/// and the '+' schemes of TDS 2.x), read from any of its forms and written in any other.
///
/// An Epc is a scheme and its bits; every form comes from them. Reading never throws: a text
/// that is no EPC comes back as a Refusal (`<orvanel/refusal.hpp>`). An Epc and the tables behind
/// it are plain values: an Epc may be read by many threads at once, and each thread reads into
/// its own. A GcpTable may be shared by every thread once loaded.
#pragma once

#include <orvanel/export.h>
#include <orvanel/refusal.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The library's C++ interface.
namespace orvanel {

/// The forms of an EPC, named as the epc command line names them.
enum class Form : std::uint8_t {
  Hex,            ///< "hex": 3074257BF7194E4000001A85, zero-padded to whole 16-bit words
  Bits,           ///< "bits": '0' and '1'
  TagUri,         ///< "tag-uri": urn:epc:tag:sgtin-96:3.0614141.812345.6789 (TDS section 12)
  PureUri,        ///< "pure-uri": urn:epc:id:sgtin:0614141.812345.6789 (TDS section 6)
  RawUri,         ///< "raw-uri": urn:epc:raw:96.x3074257BF7194E4000001A85 (TDS section 12.4)
  ElementString,  ///< "element-string": (01)80614141123458(21)6789
  DigitalLink,    ///< "digital-link": https://id.gs1.org/01/80614141123458/21/6789
  AiJson,         ///< "ai-json": {"01":"80614141123458","21":"6789"}
  Bare,           ///< "bare": gtin=80614141123458;serial=6789 (TDT's BARE_IDENTIFIER)
  /// "dl-hex": https://id.gs1.org/eh3074257bf7194e4000001a85, the EPC binary in a Digital Link
  /// (GS1 Digital Link URI: Compression Technical Standard for EPC binary strings 1.0.0)
  DigitalLinkHex,
  DigitalLinkBase64,  ///< "dl-base64": https://id.gs1.org/exMHQle_cZTkAAABqF, the same in base64url
};
/// The forms' names, in the order of Form: `kFormNames[std::size_t(form)]`.
inline constexpr std::array<std::string_view, 11> kFormNames = {
    "hex",          "bits",    "tag-uri", "pure-uri", "raw-uri",  "element-string",
    "digital-link", "ai-json", "bare",    "dl-hex",   "dl-base64"};
/// The form so named ("tag-uri"), or nothing.
ORVANEL_API std::optional<Form> formNamed(std::string_view name) noexcept;

/// The start of a Digital Link URI when the caller gives none: GS1's own resolver.
inline constexpr std::string_view kDefaultDigitalLinkStem = "https://id.gs1.org";
/// Whether a Digital Link may start with `stem`: http[s]://host[:port][/path], a host and path of
/// unreserved characters and %XX, a port of 1 to 65535, no user, query or fragment, at most 1,024
/// bytes. Epc::to() refuses a Digital Link on any other.
/// \return nothing when it may, else UnknownForm (not http:// or https://), WrongLength
///   (maximum: 1,024) or Malformed (position: the first character that may not stand there)
ORVANEL_API std::optional<Refusal> checkDigitalLinkStem(std::string_view stem);

/// The lengths a GS1 Company Prefix may have, in digits (GS1 General Specifications 1.4.4).
///@{
inline constexpr int kShortestCompanyPrefix = 4;
inline constexpr int kLongestCompanyPrefix = 12;
///@}

/// A scheme of GS1's Tag Data Translation.
struct SchemeInfo {
  std::string_view name;  ///< "SGTIN-96", "SGTIN+"
  unsigned header;        ///< its 8-bit header
  unsigned bits;          ///< its length in bits; 0 for a variable length (the '+' schemes, -var)
  bool plus;              ///< a TDS 2.x '+' scheme, whose fields are GS1 Application Identifiers
  unsigned maxFilter;     ///< the largest filter value its binary form holds
  bool hasFilter;         ///< false for GID-96
  bool hasAis;            ///< whether it is a GS1 key, with the AI forms
  std::uint16_t forms;    ///< the forms it has: bit `i` for the Form of value `i`

  /// Whether the scheme has the form. A '+' scheme's pure identity URI needs the company
  /// prefix length besides (TDS section 6: the URI of the numbered scheme of its key).
  constexpr bool has(Form form) const noexcept { return (forms >> unsigned(form) & 1U) != 0; }
};
/// Every scheme, the numbered ones in header order, then the '+' ones in the order of GS1's TDT
/// artefacts (SGTIN+, DSGTIN+, ITIP+, SSCC+ ...).
ORVANEL_API std::span<const SchemeInfo> schemes() noexcept;
/// The scheme so named in any letter case, or nullptr.
ORVANEL_API const SchemeInfo* schemeNamed(std::string_view name) noexcept;

/// A field of an EPC, named as GS1's TDT names it ("gs1companyprefix", "itemref", "serial";
/// a '+' scheme's "gtin", "serial", ...), with its value.
struct Field {
  /// Its name and its value: "serial", "6789".
  ///@{
  std::string name, value;
  ///@}
  /// The same name and value.
  friend bool operator==(const Field&, const Field&) = default;
};
/// A field's name and value as views, which hold while the EPC they were taken from is unchanged.
struct FieldView {
  /// Its name and its value.
  ///@{
  std::string_view name, value;
  ///@}
};
/// The most fields a scheme has.
inline constexpr std::size_t kMostFields = 6;

/// A GS1 Application Identifier with its value.
struct Ai {
  /// The AI and its value: "01", "80614141123458".
  ///@{
  std::string ai, value;
  ///@}
  /// The same AI and value.
  friend bool operator==(const Ai&, const Ai&) = default;
};

class GcpTable;

/// What a form does not say, given by the caller.
struct ReadOptions {
  /// The scheme to make (any letter case); empty: the scheme the text names, or for a form that
  /// names none (element string, Digital Link, AI JSON, bare identifier, pure identity URI) the
  /// first of its key's schemes that holds the value, numbered before '+'.
  std::string_view scheme = {};
  std::optional<unsigned> filter = {};  ///< else the text's, or 0
  int companyPrefixLength = -1;         ///< else the text's, or the table's
  const GcpTable* gcp = nullptr;        ///< GS1's company prefix length table, when loaded
};

/// An Electronic Product Code of any scheme: the scheme and its bits, held in the value itself,
/// from which every form and field is written when asked. Copying one copies its bits; reading
/// into one asks for no memory.
class ORVANEL_API Epc {
 public:
  /// The most bits an EPC has: an EPC bank's 31 words (TDS Table 15-1, the PC word's length).
  static constexpr std::size_t kMaxBits = 496;

  Epc() noexcept = default;                       ///< an empty EPC of no scheme, to read into
  Epc(const Epc&) noexcept = default;             ///< the same scheme and bits
  Epc& operator=(const Epc&) noexcept = default;  ///< the same scheme and bits
  Epc(Epc&& other) noexcept;                      ///< the other's scheme and bits; it is left empty
  Epc& operator=(Epc&& other) noexcept;           ///< the same; the other is left empty
  ~Epc() = default;

  /// Any form, told apart by how the text starts (hex, bits, urn:epc:tag:, urn:epc:id:,
  /// urn:epc:raw:, "(", "{", http:// or https://, a bare identifier's label).
  /// \return the EPC, or the refusal that says why the text is none
  static Result<Epc> read(std::string_view text, const ReadOptions& options = {});
  /// The same into this EPC: for a caller that reads many. On a refusal, what it holds is
  /// unspecified.
  /// \return nothing when it read the text, else why not
  std::optional<Refusal> assign(std::string_view text, const ReadOptions& options = {});

  /// A text read into this EPC, as assign() reads it, and written in `form` at the end of
  /// `out`, as appendTo() writes it: for a caller that turns many texts into one form. A text
  /// of GS1 Application Identifiers (element string, Digital Link, AI JSON) asked for in
  /// another such form needs no company prefix length when no scheme is asked for: the three
  /// forms hold the same AIs, checked as the EPC of their key and written as it writes them.
  /// \return nothing when it wrote the form, else why not; `out` is then as it was, and this
  ///   EPC holds the text read when its scheme lacks the form (DoesNotFit without a field), else
  ///   what it holds is unspecified
  std::optional<Refusal> convert(std::string_view text, const ReadOptions& options, Form form,
                                 std::string_view stem, std::string& out);

  /// Its scheme; for the empty EPC, a SchemeInfo with an empty name and all else 0 or false.
  const SchemeInfo& scheme() const noexcept;
  /// Its filter value (TDS 1.13 section 10.1, TDS 2.x section 14.5); 0 for a scheme without one.
  unsigned filter() const noexcept;
  /// The scheme's own fields, the filter left out; none for the empty EPC.
  std::vector<Field> fields() const;
  /// The same as views into `text`, which the call fills with their values, one after the other
  /// in the fields' order, and which holds them until it changes, written into `out` (as many as it
  /// holds): for a caller that writes many EPCs and keeps `text` from one to the next. \return how
  /// many fields the EPC has, at most kMostFields
  std::size_t fields(std::span<FieldView> out, std::string& text) const;
  /// The EPC in a form; DoesNotFit (detail: the form's name) for a form its scheme lacks.
  Result<std::string> to(Form form, std::string_view stem = kDefaultDigitalLinkStem) const;
  /// The same appended to `out`, which is as it was on a refusal.
  /// \return nothing when it wrote the form, else why not
  std::optional<Refusal> appendTo(Form form, std::string_view stem, std::string& out) const;
  /// The same written into a buffer of the caller's, when it fits: for a caller that hands the
  /// text on from memory of its own (the C interface, a binding).
  /// \return the form's length in bytes; more than `out.size()` when it did not fit, and `out`
  ///   then holds nothing of it; or why there is no such form
  Result<std::size_t> writeTo(Form form, std::string_view stem, std::span<char> out) const;
  /// Each of `forms` appended to the string of the same index in `out`, what they share worked
  /// out once (the Application Identifiers of the element string, Digital Link and AI JSON): for
  /// a caller that writes several forms of every EPC. A form refused leaves its string as it was.
  /// \return nothing when it wrote every form, else the first refusal
  std::optional<Refusal> appendTo(std::span<const Form> forms, std::string_view stem,
                                  std::span<std::string> out) const;
  /// Its GS1 Application Identifiers, as the element string writes them.
  Result<std::vector<Ai>> ais() const;
  /// The same EPC with its numeric serial (or serial, asset or service reference) raised by
  /// `step`; refused when the scheme has none or the result leaves its range.
  Result<Epc> withSerialStep(std::uint64_t step) const;
  /// The same identity as another scheme of its GS1 key, carried through its Application
  /// Identifiers (SGTIN-96 to SGTIN-198 or SGTIN+), or with another filter: `options.scheme`
  /// names the scheme (empty: its own), `options.filter` the filter (else its own), and the
  /// company prefix length comes from the EPC, `options` or `options.gcp`, as read() takes it.
  /// Refused with UnknownScheme for a name no scheme has, DoesNotFit when the value does not fit
  /// the scheme, UnknownAi when the scheme is of another key.
  Result<Epc> as(const ReadOptions& options) const;

  /// The same scheme and bits.
  friend ORVANEL_API bool operator==(const Epc& a, const Epc& b) noexcept;

  /// \cond INTERNAL
  struct Internal;  // the library's own access to the bits
                    /// \endcond

 private:
  // The bits, most significant first, zero past `size_`; the scheme is their header (TDS
  // section 14.2). A '+' EPC's are padded with zeros to a whole 16-bit word.
  std::array<std::uint8_t, kMaxBits / 8> bytes_{};
  std::uint16_t size_ = 0;  // 0: the empty EPC
  // A '+' EPC's GS1 Company Prefix length, which its pure identity URI needs, when the caller or
  // the GCP table gave it; -1 when not known. A numbered scheme's bits hold their own.
  std::int8_t companyPrefixLength_ = -1;
};

/// GS1's table of GS1 Company Prefix lengths (GCPPrefixFormatList), which a GTIN, element string
/// or Digital Link needs to become a numbered scheme's EPC. Loaded once, it may be shared by
/// every thread.
class ORVANEL_API GcpTable {
 public:
  GcpTable();                                ///< an empty table, which lists no prefix
  ~GcpTable();                               ///< releases its storage
  GcpTable(GcpTable&&) noexcept;             ///< takes the other's table, leaving it empty
  GcpTable& operator=(GcpTable&&) noexcept;  ///< the other's table; the other is left valid

  /// GS1's XML or JSON (RFC 8259, UTF-8), checked whole, its date among the checks (GS1's files
  /// all give one). In JSON, each member the table takes stands once in its object, and others
  /// are skipped. UnknownForm (field "GCP table") for bytes in neither form.
  static Result<GcpTable> parse(std::string_view bytes);

  /// \name The stored copy
  /// The copy of GS1's table that Orvanel keeps for its user, which `epc gcp import` and Python's
  /// GcpTable.import_file() write: gcp-prefixes.bin in $XDG_DATA_HOME/orvanel/ (an unset, empty
  /// or relative XDG_DATA_HOME counts as absent, as the XDG Base Directory rules say), else in
  /// $HOME/.local/share/orvanel/. Every file is read by one rule: a regular file only, opened
  /// without waiting for a FIFO's writer, of at most kMaxFileBytes, and no further than the
  /// size it had when opened. What cannot be read or written throws std::system_error, its
  /// message naming the file.
  ///@{
  /// The most bytes a file of the table may have: GS1's own table of 2021 is 4.1 MB of XML for
  /// about 100,000 prefixes; 64 MiB holds ten times as many prefixes in either form (a million
  /// take some 26 MB of XML, 37 MB of JSON), and bounds what an import reads into memory.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
  /// Where the copy lives; nothing when neither XDG_DATA_HOME nor HOME gives a folder.
  static std::optional<std::filesystem::path> storedPath();
  /// GS1's file at `source`, read and checked as parse() checks it, kept as the copy at `copy`
  /// (empty: storedPath()): written beside it, synced, read back and renamed over it, so that
  /// the copy in use stays whenever anything fails.
  /// \return the table, or why the file is none (the copy untouched)
  static Result<GcpTable> importFile(const std::filesystem::path& source,
                                     const std::filesystem::path& copy = {});
  /// The copy at `copy` (empty: storedPath()): nothing when there is none, or no data folder;
  /// the refusal of a damaged one.
  static std::optional<Result<GcpTable>> loadStored(const std::filesystem::path& copy = {});
  ///@}
  /// The compact form that serialise() writes.
  static Result<GcpTable> deserialise(std::string_view bytes);
  /// The table in a compact form of its own, which deserialise() reads back.
  std::string serialise() const;

  /// The company prefix length for a key's digits from where its prefix may start (a GTIN-14
  /// without its indicator digit, an SSCC without its extension digit, a GLN as it is).
  /// \return the length its longest listed prefix gives; nothing when none is listed, or it
  ///   lists 0 (GS1 gives the key no company prefix), and for a text that is not digits alone
  std::optional<unsigned> lookup(std::string_view digits) const noexcept;
  /// The same, but a text that is no key's digits is refused, not looked up: BadCharacter
  /// (field "digits", position: the first character that is not 0 to 9), or WrongLength (field
  /// "digits", minimum 1) for the empty text.
  Result<std::optional<unsigned>> find(std::string_view digits) const;
  /// The date GS1's file gives (YYYY-MM-DD, then perhaps more); empty for the empty table.
  std::string_view date() const noexcept;
  /// How many prefixes it lists.
  std::size_t size() const noexcept;

  /// \cond INTERNAL
  // Left out of the reference: the library's own calls read the codec's table through it.
  struct State;  // the codec's own
  const State& state() const noexcept { return *state_; }
  /// \endcond

 private:
  std::unique_ptr<State> state_;
};

/// The library's version, "1.0".
ORVANEL_API std::string_view version() noexcept;

}  // namespace orvanel
