#include "ui/digitfilter.h"

#include <QChar>
#include <QKeyEvent>

#include "ui/editfield.h"

namespace orvanel::ui {

bool passesDigitFilter(char32_t character) {
  switch (QChar::category(character)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_Control: return true;
    default: return false;
  }
}

bool passesDigitFilter(const QKeyEvent& event) {
  // A shortcut types no character and passes.
  const QList<uint> characters = typedText(event).toUcs4();
  for (const uint character : characters) {
    if (!passesDigitFilter(static_cast<char32_t>(character))) return false;
  }
  return true;  // no character at all: a navigation or editing key
}

QString filterDigits(const QString& committed) {
  QString kept;
  for (const uint character : committed.toUcs4()) {
    if (passesDigitFilter(static_cast<char32_t>(character))) {
      kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
    }
  }
  return kept;
}

}  // namespace orvanel::ui
