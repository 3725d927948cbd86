// The one error type of the converter: its message is the single line the
// command line prints.
#pragma once

#include <stdexcept>
#include <string>

namespace qvfont {

struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qvfont
