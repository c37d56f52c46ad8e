#include "ui/digitfilter.h"

#include <QChar>
#include <QKeyEvent>

bool passesDigitFilter(char32_t character) {
  switch (QChar::category(character)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_Control:
      return true;
    default:
      return false;
  }
}

bool passesDigitFilter(const QKeyEvent& event) {
  // Ctrl or Alt alone make a shortcut, not a character; both together are
  // AltGr and type one.
  const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (chord == Qt::ControlModifier || chord == Qt::AltModifier) return true;
  const QList<uint> characters = event.text().toUcs4();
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
