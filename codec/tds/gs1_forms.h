// The GS1 forms of a list of Application Identifiers (AIs), written and read:
// - the element string "(01)80614141123458(21)6789" (GS1 General
//   Specifications; a "(" inside a value is written "\(", as GS1's syntax
//   engine reads it, so that the text splits one way only);
// - the GS1 Digital Link URI "https://id.gs1.org/01/80614141123458/21/6789"
//   (GS1 Digital Link URI Syntax 1.x: the primary key and its key qualifiers
//   as path segments in their fixed order, every other AI in the query; any
//   character outside A-Z a-z 0-9 - . _ percent-encoded);
// - GS1 AI JSON {"01":"80614141123458","21":"6789"} (the GS1_AI_JSON level of
//   GS1's Tag Data Translation artefacts).
// Every AI must be one of Table F of the TDT artefacts, each at most once, and
// each value must follow its AI's format: its length, digits or GS1 character
// set 82 (set 39 for AI 8010), dates, the check digit of the GS1 key it
// starts with, the filler 0 of a GRAI (AI 8003) and the 4 digits or more of
// the company prefix of a GIAI, CPI or GINC. The writers put the list in
// canonical order (see canonicalOrder) so the three forms of a list read back
// the same.
// One job a file: ai_checks.cpp (the checks), element_string.cpp,
// digital_link.cpp, ai_json.cpp, and gs1_forms.cpp (the order and what spans
// the forms); what they share is in gs1_forms_internal.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <orvanel/epc.hpp>

#include "codec/tds/ai.h"
#include "codec/tds/refusal.h"

namespace orvanel::tds {

using orvanel::kDefaultDigitalLinkStem;  // https://id.gs1.org

// Whether the AI's value follows its format; a refusal's field is the AI and
// its position an offset in the value.
std::optional<Refusal> checkAiValue(std::string_view ai, std::string_view value);

// Every AI known, once, with a valid value; a refusal's position is the index
// of the offending element.
std::optional<Refusal> checkAiList(const AiList& list);

// The first GS1 Digital Link primary key of the list first, then its key
// qualifiers in their path order, then the other AIs as they came.
AiList canonicalOrder(AiList list);

Result<std::string> writeElementString(const AiList& list);
Result<AiList> parseElementString(std::string_view text);

// Refuses a list without a Digital Link primary key (DoesNotFit). The stem is
// written as given, less any trailing '/'.
Result<std::string> writeDigitalLink(const AiList& list,
                                     std::string_view stem = kDefaultDigitalLinkStem);
// Any http or https host and path prefix; query parameters that are not AIs
// (such as linkType) and the fragment are skipped. A text with a byte that no
// URI holds (RFC 3986: a control character, a space or a byte outside ASCII),
// or a '%' that does not start two hex digits, is Malformed there.
Result<AiList> parseDigitalLink(std::string_view text);
// The same, and where the AIs start: the offset of the '/' before the first, the path's own
// start unless a path stands before them.
Result<AiList> parseDigitalLinkAt(std::string_view text, std::size_t& aisAt);
// The checks of a Digital Link's characters, scheme and host that parseDigitalLink makes first,
// for every link read (an EPC binary link too): where its path starts, or the refusal.
Result<std::size_t> digitalLinkPath(std::string_view text);

// A stem the Digital Link writers take and parseDigitalLink reads back:
// http:// or https://, a host of RFC 3986 unreserved characters, an optional
// port of 1 to 65535, then a path of unreserved characters, %XX escapes and
// '/'; no query, fragment or user information, at most kMaxDigitalLinkStem
// bytes (WrongLength). Malformed at the first character that breaks it.
inline constexpr std::size_t kMaxDigitalLinkStem = 1024;
std::optional<Refusal> checkDigitalLinkStem(std::string_view stem);
// The stem as a link is written on it: without the '/' it may end in, which the path's own
// first '/' stands for.
constexpr std::string_view stemOfLink(std::string_view stem) noexcept {
  while (!stem.empty() && stem.back() == '/') stem.remove_suffix(1);
  return stem;
}

Result<std::string> writeAiJson(const AiList& list);

// The three writers for a caller that writes many lists: the text appended to
// `out`, which is as it was on a refusal.
std::optional<Refusal> appendElementString(const AiList& list, std::string& out);
std::optional<Refusal> appendDigitalLink(const AiList& list, std::string_view stem,
                                         std::string& out);
std::optional<Refusal> appendAiJson(const AiList& list, std::string& out);
// The element string and the Digital Link of one list, checked once: the
// refusal of the check (nothing written), or the Digital Link's of a list
// without a primary key (the element string written).
std::optional<Refusal> appendGs1Forms(const AiList& list, std::string_view stem,
                                      std::string& elementString, std::string& digitalLink);
Result<AiList> parseAiJson(std::string_view text);

// One of the three forms, told apart by how the text starts.
Result<AiList> parseGs1Form(std::string_view text);

}  // namespace orvanel::tds
