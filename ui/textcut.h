// Cutting UTF-16 text without splitting a character: a character outside the
// Basic Multilingual Plane is a surrogate pair of two units, and a cut that
// would fall between them leaves the whole character out instead.
#pragma once

#include <QString>

namespace orvanel::ui {

// Whether cutting `text` before unit `at` would split a surrogate pair.
bool splitsCharacter(const QString& text, qsizetype at);

// At most the first `units` units of `text`, ending on a character boundary.
QString leftWhole(const QString& text, qsizetype units);

// At most the last `units` units of `text`, starting on a character boundary.
QString rightWhole(const QString& text, qsizetype units);

}  // namespace orvanel::ui
