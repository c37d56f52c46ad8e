#include "ui/textcut.h"

namespace orvanel::ui {

bool splitsCharacter(const QString& text, qsizetype at) {
  return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

QString leftWhole(const QString& text, qsizetype units) {
  if (units >= text.size()) return text;
  return text.left(splitsCharacter(text, units) ? units - 1 : units);
}

QString rightWhole(const QString& text, qsizetype units) {
  if (units >= text.size()) return text;
  const qsizetype start = text.size() - units;
  return text.mid(splitsCharacter(text, start) ? start + 1 : start);
}

}  // namespace orvanel::ui
