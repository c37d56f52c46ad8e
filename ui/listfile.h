// The saved list file: the generated EPCs in their order, joined by CR LF with
// no break after the last line, as plain ASCII without a byte-order mark. The
// file is written beside the target and moved over it only when every byte has
// been written and synced, so a failed save leaves an existing file as it was.
// A target that is not a regular file (a FIFO, a device) is written into; a
// FIFO that no program reads from is refused rather than waited on.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orvanel::ui {

// "Cannot create file "<path>". <reason>" or "Stream write error".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `lines` to `path`, creating or replacing it without asking.
void saveListFile(const QString& path, const QStringList& lines);

// The save dialog's "text|pattern|text|pattern" filter as Qt name filters.
QStringList nameFilters(const QString& filter);

// `path` with the extension of `nameFilter`'s pattern ("*.csv" gives ".csv")
// added when the file name has none.
QString withDefaultExtension(const QString& path, const QString& nameFilter);

}  // namespace orvanel::ui
