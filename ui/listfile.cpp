#include "ui/listfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr auto kLineBreak = "\r\n";

[[noreturn]] void cannotCreate(const QString& path, const QString& reason) {
  throw FileError(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QFileInfo(path).absoluteFilePath(), reason)
                      .toStdString());
}

}  // namespace

void saveListFile(const QString& path, const QStringList& lines) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) cannotCreate(path, file.errorString());
  const QByteArray bytes = lines.join(QLatin1String(kLineBreak)).toUtf8();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    throw FileError("Stream write error");
  }
  if (!file.commit()) {
    if (file.error() == QFileDevice::WriteError) throw FileError("Stream write error");
    cannotCreate(path, file.errorString());
  }
}

QStringList nameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    const QString& pattern = parts[i + 1];
    // Qt reads the pattern from the parentheses at the end of the text.
    filters += text.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))
                   ? text
                   : QStringLiteral("%1 (%2)").arg(text, pattern);
  }
  return filters;
}

QString withDefaultExtension(const QString& path, const QString& nameFilter) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^ ;)]+)\\)?$"));
  const QRegularExpressionMatch match = pattern.match(nameFilter);
  return match.hasMatch() ? path + match.captured(1).toLower() : path;
}
