// `epc tid`: TID banks shown as their fields (epc::kTidColumns), with the makers' and models'
// names of the imported MDID list; and `epc tid import FILE`, which imports it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "io.h"

namespace orvanel::cli {

// args[0] is "tid"; `version` is what --version prints.
int tidCommand(const std::vector<std::string>& args, Input& in, Writer& out, Reporter& reporter,
               std::string_view version);

}  // namespace orvanel::cli
