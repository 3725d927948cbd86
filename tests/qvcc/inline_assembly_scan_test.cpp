// What qvcc refuses in a preprocessed source, and what it leaves alone:
// the program's own lines only, outside strings and comments.
#include <gtest/gtest.h>

#include "inline_assembly_scan.h"

namespace qvcc {
namespace {

// Runs findRefused over a table of small preprocessed texts and compares the construct, line and
// file it reports. Rows that must be refused sit beside near misses that must pass, so a scan that
// is too lax or too eager fails under the row's name.
struct Case {
    const char* name;
    const char* text;  // as the preprocessor writes it
    const char* what;  // "" when nothing is refused
    long line;
};

// Flag 3 on a linemarker means system header text, and a later marker without it ends that. In the
// string row, the escaped quote must not end the literal, or the asm after it would be refused.
const Case kCases[] = {
    {"GNU statement", "# 1 \"p.c\"\nint main(void) {\n  __asm__ __volatile__(\"cli\");\n}\n", "__asm__", 2},
    {"plain keyword", "# 1 \"p.c\"\nvoid f(void) { asm(\"nop\"); }\n", "asm", 1},
    {"block form", "# 1 \"p.c\"\n\n\n# 7 \"p.c\"\n  __asm { mov ax, 13h }\n", "__asm", 7},
    {"pragma aux", "# 1 \"p.c\"\nvoid f(int);\n#pragma aux f = \"int 10h\" parm [eax];\n", "#pragma aux", 2},
    {"pragma aux, spaced", "# 1 \"p.c\"\n  #  pragma   aux f \"nop\"\n", "#pragma aux", 1},
    {"in a system header", "# 1 \"/usr/include/string.h\" 1 3 4\nextern int f(void) __asm (\"g\");\n# 3 \"p.c\" 2\nint x;\n", "", 0},
    {"back in the program after a system header",
     "# 1 \"/usr/include/x.h\" 1 3\nint y;\n# 9 \"p.c\" 2\nint z; asm(\"\");\n", "asm", 9},
    {"in a string", "# 1 \"p.c\"\nconst char *s = \"asm __asm__\\\" asm\";\n", "", 0},
    {"in a character", "# 1 \"p.c\"\nchar c = 'a'; int asmb;\n", "", 0},
    {"in comments", "# 1 \"p.c\"\n/* asm\n __asm__ */ int a; // asm\n", "", 0},
    {"other pragmas", "# 1 \"p.c\"\n#pragma once\n#pragma auxiliary\n#pragma pack(1)\n", "", 0},
    {"longer names", "# 1 \"p.c\"\nint asm_table, my_asm, __asm__x;\n", "", 0},
};

TEST(InlineAssemblyScan, RefusesTheProgramsOwnAssemblyOnly) {
    for (const Case& c : kCases) {
        const Refusal r = findRefused(c.text);
        EXPECT_EQ(r.what, c.what) << c.name;
        if (*c.what) {
            EXPECT_EQ(r.line, c.line) << c.name;
            EXPECT_EQ(r.file, "p.c") << c.name;
        }
    }
}

}  // namespace
}  // namespace qvcc
