// Lines of input handled by several threads at once, a batch of lines each,
// and written in the order they came: each batch's records, and each input it
// refused where it fell among them, exactly as one thread handling every line
// would write them. Memory stays bounded: a batch is a few thousand lines at
// most, and ends where the input read so far ends, so a slow stream is answered
// as it comes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "common.h"
#include "io.h"

namespace orvanel::cli {

// One line's handler, as forEachInput calls it.
using LineHandler = std::function<void(std::string_view, std::size_t, std::optional<std::size_t>)>;

// A handler for one thread, printing to `out` and reporting to `reporter`;
// it is called from that thread alone.
using HandlerFactory = std::function<LineHandler(Writer& out, Reporter& reporter)>;

// forEachInput's lines of `in`, handled by `threads` threads (at least 1).
void forEachLineInBatches(Input& in, Writer& out, Reporter& reporter, unsigned threads,
                          const HandlerFactory& make);

}  // namespace orvanel::cli
