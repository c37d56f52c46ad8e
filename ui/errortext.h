// What the error box says for an exception a handler met: the codec's
// refusals in Chinese, rendered from the data they carry; every other error
// (the conversion error, a file error) in its own exact words.
#pragma once

#include <QString>

#include <exception>

namespace orvanel::ui {

QString windowMessage(const std::exception& error);

}  // namespace orvanel::ui
