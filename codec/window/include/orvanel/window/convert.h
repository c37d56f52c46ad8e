// Conversions between hex text, bit strings (characters '0'/'1', most
// significant first) and integers. The encoder and decoder do all their
// arithmetic through these: a 96-bit EPC only ever exists as 96 bit characters
// or 24 hex digits. Every number a user typed goes through TextToInt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::window {

// Reads a 32-bit integer: leading spaces (U+0020), one optional sign, then
// decimal digits, or hex digits after "$", "x", "X", "0x" or "0X" (at most eight
// significant, read as two's complement; a "-" negates). Anything else throws
// ConversionError naming the whole text.
std::int32_t TextToInt(std::u16string_view text);

// TextToInt without the throw: nullopt where TextToInt would fail.
std::optional<std::int32_t> TryTextToInt(std::u16string_view text) noexcept;

// Plain decimal, '-' for negatives, no leading zeros or grouping.
std::u16string IntToText(std::int64_t value);

// Four bits per hex digit (either case); throws ConversionError with "$" and the
// first bad character met from the right.
std::u16string HexStrToBitStr(std::u16string_view hex);

// One upper-case digit per started group of four bits, grouped from the right;
// any character other than '1' counts as 0.
std::u16string BitStrToHexStr(std::u16string_view bits);

// Sum of digit * 2^(weight) over the characters; '0' to '9' are read as decimal
// digits and anything else throws ConversionError naming that one character.
// Exact for bit strings of up to 63 characters (fields reach 40).
std::int64_t BitStrToInt(std::u16string_view bits);

// Binary form of value, left-padded with '0' to width; never cut, so a value
// needing more bits gives a longer string. Zero or negative gives width zeros.
std::u16string IntToBitStr(std::int32_t value, int width);

// The same conversions written into `out` (replacing its text and reusing its
// capacity), for the encoder's and decoder's hot paths. `out` is unchanged
// when a conversion throws.
void HexStrToBitStrInto(std::u16string_view hex, std::u16string& out);
void BitStrToHexStrInto(std::u16string_view bits, std::u16string& out);
void IntToBitStrInto(std::int32_t value, int width, std::u16string& out);
void AppendIntText(std::int64_t value, std::u16string& out);  // appends, not replaces

bool IsHexDigit(char16_t c);

// The window's texts, which are UTF-16, from and to the UTF-8 of a command line (codec/text.h's
// conversions: an ill-formed sequence becomes U+FFFD).
std::u16string fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

}  // namespace orvanel::window
