#include "ui/listfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvanel::ui {

namespace {

constexpr auto kLineBreak = "\r\n";

[[noreturn]] void cannotCreate(const QString& path, const QString& reason) {
  throw FileError(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QFileInfo(path).absoluteFilePath(), reason)
                      .toStdString());
}

[[noreturn]] void streamWriteError() { throw FileError("Stream write error"); }

// Whether everything written to `file` has reached the disk; a file system
// that cannot sync says so with EINVAL, which is no failure of the write.
bool synced(const QFileDevice& file) { return ::fsync(file.handle()) == 0 || errno == EINVAL; }

// Something other than a regular file (a FIFO, a device) takes the bytes
// where it is, as a plain create-or-overwrite would write them. It is opened
// without blocking, so a FIFO nobody reads is refused (ENXIO) instead of
// holding the window until a reader comes; once open, writes block as usual.
void writeInPlace(const QString& path, const QByteArray& bytes) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    cannotCreate(path, errno == ENXIO ? QStringLiteral("No program is reading from it")
                                      : qt_error_string(errno));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  QFile file;
  file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
  if (file.write(bytes) != bytes.size()) streamWriteError();
}

}  // namespace

void saveListFile(const QString& path, const QStringList& lines) {
  const QByteArray bytes = lines.join(QLatin1String(kLineBreak)).toUtf8();
  const QFileInfo target(path);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    writeInPlace(path, bytes);
    return;
  }
  // Unbuffered, so that every failed write shows here: QSaveFile::commit()
  // would go on to the rename after failing to flush a buffer of its own.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    cannotCreate(path, file.errorString());
  if (file.write(bytes) != bytes.size() || !synced(file)) {
    file.cancelWriting();
    streamWriteError();
  }
  if (!file.commit()) {
    if (file.error() == QFileDevice::WriteError) streamWriteError();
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

}  // namespace orvanel::ui
