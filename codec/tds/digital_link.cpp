// The GS1 Digital Link URI "https://id.gs1.org/01/80614141123458/21/6789", written and read, and
// the check of the stem a writer is given.
#include <algorithm>
#include <array>
#include <vector>

#include "codec/epc96.h"
#include "codec/tds/gs1_forms.h"
#include "codec/tds/gs1_forms_internal.h"
#include "codec/tds/percent.h"
#include "codec/tds/refuse.h"
#include "codec/text.h"

namespace orvanel::tds {

using namespace gs1_forms_internal;

namespace {

// RFC 3986's unreserved characters, which a Digital Link writes as themselves.
constexpr auto kUnreserved = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~';
  }
  return table;
}();

bool unreserved(char c) { return kUnreserved[static_cast<unsigned char>(c)]; }

// Reads a percent-encoded value; nullopt at a '%' without two hex digits,
// whose offset goes to bad_at.
std::optional<std::string> percentDecoded(std::string_view s, std::size_t& bad_at) {
  std::string out;
  out.reserve(s.size());
  const std::size_t bad = percentDecode(s, [&](char c) {
    out += c;
    return true;
  });
  if (bad == kPercentOk) return out;
  bad_at = bad;
  return std::nullopt;
}

// The text offset of each value offset in a percent-encoded text.
std::size_t encodedOffset(std::string_view encoded, std::size_t decoded_offset) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < decoded_offset && i < encoded.size(); ++k) {
    i += encoded[i] == '%' ? 3 : 1;
  }
  return i;
}

// Where what follows "https://" or "http://" (either in any case) starts; 0 for neither.
std::size_t afterHttpScheme(std::string_view text) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (equalIgnoringCase(text.substr(0, scheme.size()), scheme)) return scheme.size();
  }
  return 0;
}

}  // namespace

Result<std::string> writeDigitalLink(const AiList& list, std::string_view stem) {
  return written([&](std::string& out) { return appendDigitalLink(list, stem, out); });
}

std::optional<Refusal> appendDigitalLink(const AiList& list, std::string_view stem,
                                         std::string& out) {
  if (auto r = checkAiList(list)) return r;
  return appendCheckedDigitalLink(list, findPrimary(list), stem, out);
}

std::optional<Refusal> gs1_forms_internal::appendCheckedDigitalLink(const AiList& list,
                                                                    const Primary& primary,
                                                                    std::string_view stem,
                                                                    std::string& out) {
  if (!primary.key) return refuse(RefusalKind::DoesNotFit, "primary key", 0, 0);
  stem = stemOfLink(stem);
  // Written in place into room for the most it can take (each character %XX), then cut to size.
  const std::size_t from = out.size();
  std::size_t most = from + stem.size();
  for (const auto& e : list) most += 2 + e.ai.size() + 3 * e.value.size();
  out.resize(most);
  char* at = copyShort(stem, out.data() + from);
  char separator = '?';
  visitInCanonicalOrder(list, primary, [&](const AiElement& e, bool inPath) {
    *at++ = inPath ? '/' : separator;
    at = copyShort(e.ai, at);
    *at++ = inPath ? '/' : '=';
    const std::string_view value = e.value;
    const auto plain = std::size_t(std::find_if_not(value.begin(), value.end(), unreserved) -
                                   value.begin());  // most values are digits alone
    at = copyShort(value.substr(0, plain), at);
    percentEncode(value.substr(plain), unreserved, [&](char c) {
      *at++ = c;
      return true;
    });
    if (!inPath) separator = '&';
  });
  out.resize(std::size_t(at - out.data()));
  return std::nullopt;
}

namespace {

// What checkDigitalLinkStem() refuses is the stem given, named so whatever the call.
constexpr std::string_view kStem = "Digital Link stem";

std::optional<Refusal> checkStem(std::string_view stem) {
  if (stem.size() > kMaxDigitalLinkStem) {
    return refuse(RefusalKind::WrongLength, {}, 0, stem.size(), 1, kMaxDigitalLinkStem);
  }
  std::size_t at = afterHttpScheme(stem);
  if (at == 0) return refuse(RefusalKind::UnknownForm);
  const std::size_t host = at;
  while (at < stem.size() && unreserved(stem[at])) ++at;
  if (at == host) return Malformed(at);
  if (at < stem.size() && stem[at] == ':') {
    const std::size_t port = ++at;
    unsigned value = 0;
    while (at < stem.size() && at - port < 5 && isDigit(stem[at])) {
      value = value * 10 + digitValue(stem[at++]);
    }
    if (value == 0 || value > 65535) return Malformed(port);
  }
  if (at < stem.size() && stem[at] != '/') return Malformed(at);
  while (at < stem.size()) {
    if (stem[at] != '%') {
      if (stem[at] != '/' && !unreserved(stem[at])) return Malformed(at);
      ++at;
    } else if (at + 2 < stem.size() && epc96::hexValueOrNegative(stem[at + 1]) >= 0 &&
               epc96::hexValueOrNegative(stem[at + 2]) >= 0) {
      at += 3;
    } else {
      return Malformed(at);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> checkDigitalLinkStem(std::string_view stem) {
  auto r = checkStem(stem);
  if (r) r->field = kStem;
  return r;
}

Result<std::size_t> digitalLinkPath(std::string_view text) {
  // RFC 3986 section 2: a URI is made of ASCII graphic characters alone, and a '%' starts two
  // hex digits wherever it stands (in a parameter that is skipped too).
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c >= 0x7F) return Malformed(i);
    if (c == '%' && (i + 2 >= text.size() || epc96::hexValueOrNegative(text[i + 1]) < 0 ||
                     epc96::hexValueOrNegative(text[i + 2]) < 0)) {
      return Malformed(i);
    }
  }
  const std::size_t at = afterHttpScheme(text);
  if (at == 0) return refuse(RefusalKind::UnknownForm);
  const std::size_t path_at = text.find('/', at);
  const std::size_t query_at = std::min({text.find('?'), text.find('#'), text.size()});
  if (path_at == std::string_view::npos || path_at == at || path_at > query_at) {
    return Malformed(std::min(path_at, query_at));
  }
  for (std::size_t h = at; h < path_at; ++h) {
    if (!unreserved(text[h]) && text[h] != ':') return Malformed(h);
  }
  return path_at;
}

Result<AiList> parseDigitalLink(std::string_view text) {
  std::size_t aisAt = 0;
  return parseDigitalLinkAt(text, aisAt);
}

Result<AiList> parseDigitalLinkAt(std::string_view text, std::size_t& aisAt) {
  const auto path = digitalLinkPath(text);
  if (!path) return path.refusal();
  const std::size_t path_at = *path;
  const std::size_t end = std::min(text.find('#'), text.size());
  const std::size_t query_at = std::min(text.find('?'), end);
  // The path's segments, each as its offset and text.
  struct Segment {
    std::size_t at;
    std::string_view text;
  };
  std::vector<Segment> segments;
  for (std::size_t s = path_at; s < query_at;) {
    const std::size_t next = std::min(text.find('/', s + 1), query_at);
    segments.push_back({s + 1, text.substr(s + 1, next - s - 1)});
    s = next;
  }
  if (!segments.empty() && segments.back().text.empty()) segments.pop_back();  // a trailing '/'
  // The first primary key whose following segments are its qualifiers in order, each with its
  // value; where there is none, why the first key's segments are not.
  std::size_t first = segments.size();
  std::optional<Refusal> why;
  const auto broken = [&](const Segment& at, std::string_view rule) {
    if (why) return;
    why = Malformed(at.at);
    why->detail = std::string(rule);
    why->field = std::string(at.text.substr(0, 8));
  };
  for (std::size_t k = 0; k < segments.size() && first == segments.size(); ++k) {
    const tdt::DigitalLinkKey* key = findPrimaryKey(segments[k].text);
    if (key == nullptr) continue;
    if ((segments.size() - k) % 2 != 0) {
      broken(segments.back(), "path pairs");
      continue;
    }
    int last = -1;
    bool fits = true;
    for (std::size_t q = k + 2; q < segments.size() && fits; q += 2) {
      const int index = qualifierIndex(*key, segments[q].text);
      fits = index > last;
      if (!fits) broken(segments[q], index < 0 ? "path qualifier" : "path order");
      last = index;
    }
    if (fits) first = k;
  }
  if (first == segments.size()) return why ? *why : Malformed(path_at);
  // A path that starts with a qualifier of the key after it has the qualifier out of its order,
  // not a path of the stem's own (which a link on any stem may have).
  if (const tdt::DigitalLinkKey* key = findPrimaryKey(segments[first].text);
      first > 0 && qualifierIndex(*key, segments[0].text) >= 0) {
    broken(segments[0], "path order");
    return *why;
  }
  aisAt = segments[first].at - 1;
  AiList list;
  auto add = [&](std::string_view ai, std::size_t ai_at, std::string_view encoded,
                 std::size_t value_at) -> std::optional<Refusal> {
    std::size_t bad = 0;
    auto value = percentDecoded(encoded, bad);
    if (!value) return Malformed(value_at + bad);
    return addAi(list, ai, ai_at, std::move(*value),
                 [&](std::size_t k) { return value_at + encodedOffset(encoded, k); });
  };
  for (std::size_t k = first; k < segments.size(); k += 2) {
    if (auto r = add(segments[k].text, segments[k].at, segments[k + 1].text, segments[k + 1].at)) {
      return *r;
    }
  }
  for (std::size_t p = query_at + 1; p < end;) {
    const std::size_t next = std::min(text.find('&', p), end);
    const std::string_view param = text.substr(p, next - p);
    const std::size_t equals = param.find('=');
    const std::string_view name = param.substr(0, equals);
    if (allDigits(name)) {
      if (equals == std::string_view::npos) return Malformed(p);
      if (auto r = add(name, p, param.substr(equals + 1), p + equals + 1)) return *r;
    }
    p = next + 1;
  }
  return list;
}

}  // namespace orvanel::tds
