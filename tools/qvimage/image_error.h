// The one error type of the image tool: its message is the single line the
// command line prints.
#pragma once

#include <stdexcept>
#include <string>

namespace qvimage {

struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qvimage
