// The key filter of the numeric input fields: a typed character passes when
// Unicode files it as a number (decimal digit, letter number, other number) or
// as a control character; anything else is swallowed before the field sees
// it. Keys that carry no character (arrows, Backspace, Tab, Enter, Escape) and
// shortcuts with Ctrl or with Alt alone always pass. Pasted text is not
// filtered: it never arrives as a key press.
#pragma once

#include <QString>

class QKeyEvent;
class QInputMethodEvent;

namespace orvanel::ui {

// Whether one typed character (a code point) may enter a numeric field.
bool passesDigitFilter(char32_t character);

// Whether a key press passes the filter.
bool passesDigitFilter(const QKeyEvent& event);

// The characters of an input method's committed text that pass, one by one.
QString filterDigits(const QString& committed);

}  // namespace orvanel::ui
