// The substitution tables of the '++' schemes' 7-bit hostname (draft TDS 2.3 section 14.5.16), as
// GS1's demonstration page for that section gives them: Table A's single 7-bit codes, each a code
// that is no character of a hostname, and Tables B1 to B3, each a 7-bit escape code followed by a
// 7-bit index into it. Two decisions, where the sources differ:
// - "www.": the demonstration page gives it 0x23, another encoder 0x1F; 0x23 is written, and both
//   are read, since neither is a character of a hostname.
// - B3's "co.za" (sic, the only entry without its leading dot) is ".co.za", as every other
//   entry of the table and the other encoder have it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvanel::tds::hostname {

struct Piece {
  std::uint8_t code;
  std::string_view text;
};

// Table A.
inline constexpr std::array<Piece, 12> kTableA = {{
    {0x20, "id."},
    {0x23, "www."},
    {0x5B, ".com"},
    {0x5C, ".org"},
    {0x5D, ".net"},
    {0x5E, ".int"},
    {0x60, ".edu"},
    {0x7B, ".gov"},
    {0x7C, ".mil"},
    {0x7D, ".biz"},
    {0x7E, ".eco"},
    {0x7F, ".med"},
}};
inline constexpr std::uint8_t kOtherWww = 0x1F;  // "www." as the other encoder writes it

// Tables B1 (escape 0x00: country domains .ac to .li), B2 (0x01: .lk to .zw) and B3 (0x02:
// compound domains), each indexed by the 7 bits after its escape.
inline constexpr std::array<std::string_view, 128> kTableB1 = {
    ".ac", ".ad", ".ae", ".af", ".ag", ".ai", ".al", ".am", ".ao", ".aq", ".ar", ".as", ".at",
    ".au", ".aw", ".ax", ".az", ".ba", ".bb", ".bd", ".be", ".bf", ".bg", ".bh", ".bi", ".bj",
    ".bm", ".bn", ".bo", ".bq", ".br", ".bs", ".bt", ".bw", ".by", ".bz", ".ca", ".cc", ".cd",
    ".cf", ".cg", ".ch", ".ci", ".ck", ".cl", ".cm", ".cn", ".co", ".cr", ".cu", ".cv", ".cw",
    ".cx", ".cy", ".cz", ".de", ".dj", ".dk", ".dm", ".do", ".dz", ".ec", ".ee", ".eg", ".eh",
    ".er", ".es", ".et", ".eu", ".fi", ".fj", ".fk", ".fm", ".fo", ".fr", ".ga", ".gd", ".ge",
    ".gf", ".gg", ".gh", ".gi", ".gl", ".gm", ".gn", ".gp", ".gq", ".gr", ".gs", ".gt", ".gu",
    ".gw", ".gy", ".hk", ".hm", ".hn", ".hr", ".ht", ".hu", ".id", ".ie", ".il", ".im", ".in",
    ".io", ".iq", ".ir", ".is", ".it", ".je", ".jm", ".jo", ".jp", ".ke", ".kg", ".kh", ".ki",
    ".km", ".kn", ".kp", ".kr", ".kw", ".ky", ".kz", ".la", ".lb", ".lc", ".li",
};
inline constexpr std::array<std::string_view, 117> kTableB2 = {
    ".lk", ".lr", ".ls", ".lt", ".lu", ".lv", ".ly", ".ma", ".mc", ".md", ".me", ".mg", ".mh",
    ".mk", ".ml", ".mm", ".mn", ".mo", ".mp", ".mq", ".mr", ".ms", ".mt", ".mu", ".mv", ".mw",
    ".mx", ".my", ".mz", ".na", ".nc", ".ne", ".nf", ".ng", ".ni", ".nl", ".no", ".np", ".nr",
    ".nu", ".nz", ".om", ".pa", ".pe", ".pf", ".pg", ".ph", ".pk", ".pl", ".pm", ".pn", ".pr",
    ".ps", ".pt", ".pw", ".py", ".qa", ".re", ".ro", ".rs", ".ru", ".rw", ".sa", ".sb", ".sc",
    ".sd", ".se", ".sg", ".sh", ".si", ".sk", ".sl", ".sm", ".sn", ".sr", ".ss", ".st", ".su",
    ".sv", ".sx", ".sy", ".sz", ".tc", ".td", ".tf", ".tg", ".th", ".tj", ".tk", ".tl", ".tm",
    ".tn", ".to", ".tr", ".tt", ".tv", ".tw", ".tz", ".ua", ".ug", ".us", ".uy", ".uz", ".va",
    ".vc", ".ve", ".vg", ".vi", ".vn", ".vu", ".wf", ".ws", ".ye", ".yt", ".za", ".zm", ".zw",
};
inline constexpr std::array<std::string_view, 28> kTableB3 = {
    ".com.au", ".net.au", ".org.au", ".co.at",  ".com.bd", ".co.bd",  ".com.br",
    ".net.br", ".co.nz",  ".com.ng", ".com.pk", ".co.in",  ".com.in", ".co.il",
    ".co.jp",  ".co.za",  ".co.kr",  ".com.es", ".com.lk", ".co.th",  ".co.tt",
    ".com.tt", ".com.tr", ".biz.tr", ".com.ua", ".co.uk",  ".co.zm",  ".com.zm",
};

}  // namespace orvanel::tds::hostname
