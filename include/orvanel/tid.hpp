/// \file
/// The TID memory bank of a Gen2 RFID tag (GS1 EPC Tag Data Standard, section 16): who designed
/// the chip (the mask designer ID), which model it is (the tag model number), the XTID header
/// and its segments, the chip's serial, and the serialised TID URI, `urn:epc:stid:...`. The
/// makers' and models' names come from GS1's MDID list, which a caller loads as an MdidList.
/// Reading never throws: a bank that is none comes back as a Refusal.
#pragma once

#include <orvanel/export.h>
#include <orvanel/refusal.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel {

/// The ISO/IEC 15963 allocation class of GS1's TID banks, the bank's first 8 bits.
inline constexpr unsigned kTidAllocationClass = 0xE2;
/// The most bits a TID bank is read with: a full XTID ends at bit 304 (TDS section 16.2); the
/// rest leaves room for a maker's own data after it.
inline constexpr std::size_t kTidMaxBits = 512;

/// A TID bank's contents, field by field (TDS section 16). The hex texts are upper case, two
/// digits a byte; a segment the bank lacks is empty.
struct ORVANEL_API Tid {
  unsigned allocationClass = kTidAllocationClass;  ///< bits 00h-07h: E2h
  bool xtid = false;      ///< bit 08h: the bank holds an XTID after bit 1Fh (TDS section 16.2)
  bool security = false;  ///< bit 09h: the chip takes Authenticate and/or Challenge
  bool file = false;      ///< bit 0Ah: the chip takes FileOpen
  unsigned mdid = 0;      ///< bits 0Bh-13h: the 9-bit mask designer ID, GS1's number of the maker
  unsigned tmn = 0;       ///< bits 14h-1Fh: the 12-bit tag model number, the maker's own
  /// Bits 20h-2Fh, when the XTID bit is set and the bank holds them (TDS section 16.2.1).
  std::optional<std::uint16_t> xtidHeader;
  /// The XTID serial, 48 + 16(N-1) bits for the header's N (TDS section 16.2.2), as hex.
  std::string serial;
  std::string optionalCommandSupport;  ///< the 16-bit segment of TDS section 16.2.3, as hex
  std::string blockWriteErase;         ///< the 64-bit segment of TDS section 16.2.4, as hex
  std::string userMemory;              ///< the 32-bit segment of TDS section 16.2.5, as hex
  /// The bits after those above, as hex: a maker's own data (all of it after bit 1Fh without an
  /// XTID), or all after the header when its extended-header bit is set, whose further header
  /// bits this version of TDS does not define and whose segments cannot then be found.
  std::string rest;

  /// Hex of a TID bank as a reader reports it, either case, in whole 16-bit words: at least the
  /// 32 bits to bit 1Fh, at most kTidMaxBits; of a bank whose XTID bit is set, past 32 bits,
  /// every bit its header announces. Or a serialised TID URI, which gives a bank with its XTID
  /// header and serial alone.
  /// \return the contents, or why the text is none: NotHex (position: the character),
  ///   WrongLength (position: the bit where the bank ends; field: the part it cuts; minimum:
  ///   the bits that part needs; detail "words" when the digits are not whole words),
  ///   UnknownHeader (field "allocation class"; detail: its hex) for a class other than E2h,
  ///   Malformed, WrongLength or OutOfRange for a URI
  static Result<Tid> read(std::string_view text);

  /// Whether the XTID header's bit 0 is set: further header bits follow, which this version of
  /// TDS does not define; the segments are then not read.
  bool extendedHeader() const noexcept { return xtidHeader && (*xtidHeader & 1U) != 0; }
  /// The serial's length in bits that the XTID header gives: 0, or 48 + 16(N-1).
  std::size_t serialBits() const noexcept;

  /// The serialised TID URI (TDS section 16.3), urn:epc:stid:x801.x105.x550121280898: bits
  /// 08h-13h (the XTID bit, the two indicators and the MDID, as section 16.3.2 takes them) and
  /// the TMN as three upper-case hex digits each, the serial as upper-case hex of its length.
  /// \return the URI; DoesNotFit (field "serial", detail "STID URI") when there is no serial
  Result<std::string> stidUri() const;
  /// The bank the fields give, as upper-case hex: the bank read, for a Tid that read() made.
  std::string hex() const;

  /// The same fields.
  friend bool operator==(const Tid&, const Tid&) = default;
};

/// GS1's list of mask designer IDs (mdid_list.json): each maker's name and its chips' model
/// names by tag model number. Loaded once, it may be shared by every thread.
class ORVANEL_API MdidList {
 public:
  MdidList();                                ///< an empty list, which names no maker
  ~MdidList();                               ///< releases its storage
  MdidList(MdidList&&) noexcept;             ///< takes the other's list, leaving it empty
  MdidList& operator=(MdidList&&) noexcept;  ///< the other's list; the other is left valid

  /// GS1's JSON (RFC 8259, UTF-8): an array of makers, or an object holding such arrays at any
  /// depth (GS1's own: {"registeredMaskDesigners": [...]}); a maker an object with "mdid" (9 or
  /// 12 bits: a number, hex or "0x" hex, or 9 or 12 binary digits; of 12 bits, the low 9
  /// count), "manufacturer" and "chips", an array of objects with "tmnHex" and "modelName".
  /// Each member taken stands once in its object; other members, and an array's elements that
  /// are no objects, are skipped. A name's control characters are written as spaces; a maker
  /// listed twice keeps the first name and the models of both.
  /// \return the list, or why the bytes are none: UnknownForm (field "MDID list"; detail
  ///   "empty" or "UTF-16"), Malformed (position: the byte; JSON broken, such as a bad escape
  ///   or a byte that is not UTF-8), DuplicateEntry (field: the member; detail "member"),
  ///   OutOfRange (field "mdid" or "tmnHex"), WrongLength (field "mdid") for a list of no
  ///   makers
  static Result<MdidList> parse(std::string_view bytes);
  /// The compact form that serialise() writes.
  static Result<MdidList> deserialise(std::string_view bytes);

  /// \name The stored copy
  /// The copy of GS1's list that `epc tid import` writes: mdid-list.bin beside the GCP table's
  /// copy, kept and read as GcpTable keeps and reads its own (<orvanel/epc.hpp>).
  ///@{
  /// The most bytes a file of the list may have: GS1's list is some tens of kilobytes.
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
  /// Where the copy lives; nothing when neither XDG_DATA_HOME nor HOME gives a folder.
  static std::optional<std::filesystem::path> storedPath();
  /// GS1's file at `source`, read and checked as parse() checks it, kept as the copy at `copy`
  /// (empty: storedPath()), replaced atomically.
  static Result<MdidList> importFile(const std::filesystem::path& source,
                                     const std::filesystem::path& copy = {});
  /// The copy at `copy` (empty: storedPath()): nothing when there is none, or no data folder.
  static std::optional<Result<MdidList>> loadStored(const std::filesystem::path& copy = {});
  ///@}
  /// The list in a compact form of its own, which deserialise() reads back.
  std::string serialise() const;

  /// The maker's name of a 9-bit MDID, empty when the list has none.
  std::string_view manufacturer(unsigned mdid) const noexcept;
  /// The model's name of a maker's tag model number, empty when the list has none.
  std::string_view model(unsigned mdid, unsigned tmn) const noexcept;
  /// How many makers it lists.
  std::size_t size() const noexcept;
  /// How many models it lists, of all makers.
  std::size_t models() const noexcept;

  /// \cond INTERNAL
  struct State;  // the codec's own
                 /// \endcond

 private:
  std::unique_ptr<State> state_;
};

}  // namespace orvanel
