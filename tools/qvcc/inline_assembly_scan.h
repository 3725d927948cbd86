// Finds what qvcc refuses in a preprocessed source: inline assembly
// (asm, _asm, __asm, __asm__) and #pragma aux, in the program's own lines
// (line markers with flag 3, the system headers, are skipped; so are string
// and character literals and comments).
#pragma once

#include <string>
#include <string_view>

namespace qvcc {

struct Refusal {
    std::string file;
    long line = 0;
    std::string what;  // the construct, as written
};

// The first refused construct, or an empty `what`.
Refusal findRefused(std::string_view preprocessed);

}  // namespace qvcc
