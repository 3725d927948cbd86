// qvfont: converts bitmap and outline fonts to the library's font image
// format, lists font files and previews them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion_error.h"
#include "converter.h"
#include "font_info.h"
#include "image_file.h"
#include "preview.h"

namespace {

// A command that was understood but failed returns 1; a command line that cannot be used returns 2
// through usage().
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: qvfont convert [options] INPUT... -o OUTPUT\n"
    "         fonts: BDF, PCF, OTB, PSF1/PSF2 (each also gzipped), TTF/OTF, qvfont-glyphs sources\n"
    "         --size N        pixel size of an outline font; strike height of a bitmap font\n"
    "         --antialias     outline fonts: blend edges with the two blend colours (default: mono)\n"
    "         --codepage CP   8-bit code page of the result (default CP437; ISO-8859-1, CP850, CP866, CP1251, ...)\n"
    "         --name NAME     font name, at most 11 characters (default: the font's family name)\n"
    "         --cut           cut the ink that a font cannot hold (cells over 252 columns or 255 bytes per\n"
    "                         glyph, advances over 255) instead of refusing; what is cut is reported\n"
    "         --append        add the fonts behind those already in OUTPUT\n"
    "       qvfont info FILE\n"
    "       qvfont preview [--position N] [--codepage CP] FONTFILE OUT.png TEXT\n"
    "         draws TEXT (UTF-8, shown in the codes of CP) and all codes 32..255 into a PNG\n";

// Returns the exit code, so that a caller leaves with message and code in one `return usage(...)`.
int usage(const std::string& problem) {
    std::fprintf(stderr, "qvfont: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

// Base 0 lets strtoll take decimal, hexadecimal and octal: "0x10" gives 16 and "010" gives 8. The
// whole text must be used up, so "12px" fails at the 'p'. A number too large for long long comes
// back as its largest value, which the limits passed here reject. `value` is overwritten even when
// the result is false.
bool parseCount(const std::string& text, long long limit, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && value >= 0 && value <= limit;
}

int convert(const std::vector<std::string>& args) {
    qvfont::ConvertOptions options;
    std::vector<std::string> inputs;
    std::string output;
    bool append = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" || a == "--codepage" || a == "--name" || a == "-o") {
            // Stepping `i` here keeps the loop from reading the value again as an option or input,
            // and lets a value begin with '-': `--name -x` sets the name "-x".
            const std::string* v = i + 1 < args.size() ? &args[++i] : nullptr;
            if (!v) return usage(a + " needs a value");
            long long n = 0;
            if (a == "--size") {
                // parseCount lets 0 through, so it is refused separately; the limit of 1000 makes
                // the cast to int lossless.
                if (!parseCount(*v, 1000, n) || n == 0) return usage("--size needs a pixel size from 1 to 1000");
                options.raster.pixelSize = static_cast<int>(n);
            } else if (a == "--codepage") {
                options.codePage = *v;
            } else if (a == "--name") {
                if (v->size() > qvfont::kMaxNameLength) return usage("--name takes at most 11 characters");
                options.layout.name = *v;
            } else {
                output = *v;
            }
        } else if (a == "--antialias") {
            options.raster.antiAlias = true;
        } else if (a == "--mono") {
            options.raster.antiAlias = false;
        } else if (a == "--cut") {
            options.layout.cut = true;
        } else if (a == "--append") {
            // Only noted here, because -o may still follow; the output is read after the whole
            // command line is known.
            append = true;
        } else if (!a.empty() && a[0] == '-') {
            // Tested after the known options. A lone "-" ends here too, and an input whose name
            // begins with '-' has to be given as ./-name.
            return usage("unknown option " + a);
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) return usage("no input font");
    if (output.empty()) return usage("no output file (-o OUTPUT)");

    try {
        // Everything is converted before anything is written: a failing
        // input leaves the output as it was.
        std::vector<uint8_t> file;
        size_t fontsBefore = 0;
        if (append) {
            try {
                file = qvfont::readExistingFile(output);
                // Parsing serves to count the fonts for the numbering and to refuse a file that
                // does not parse; the bytes themselves stay unchanged in front of the new ones.
                // With two fonts already there, the first new one is reported as font 3.
                fontsBefore = qvfont::parseFontFile(file).size();
            } catch (const qvfont::ConversionError& e) {
                // Rethrown with the output's name in front; the outer handler prints it and
                // nothing has been written.
                throw qvfont::ConversionError(output + ": cannot append to it: " + e.what());
            }
        }
        std::vector<std::string> report;
        for (size_t n = 0; n < inputs.size(); ++n) {
            qvfont::CellPlacement placement;
            const qvfont::FontImage font = qvfont::convertFont(inputs[n], options, &placement);
            char line[200];
            // file.size() is this font's start only because its bytes are inserted further down:
            // if the file holds 3000 bytes so far, the font is reported at 3000. That is the
            // number `preview --position` takes.
            std::snprintf(line, sizeof line, "font %zu \"%s\" at byte position %zu: cell %d x %d, %d bytes per glyph\n",
                          fontsBefore + n + 1, font.name().c_str(), file.size(), font.cellWidth(), font.cellHeight(),
                          font.bytesPerGlyph());
            report.push_back(line);
            for (const std::string& l : qvfont::describePlacement(placement)) report.push_back(l + "\n");
            if (placement.missing > 0) {
                std::snprintf(line, sizeof line, "  %d codes have no glyph in %s and stay empty with advance 0\n",
                              placement.missing, inputs[n].c_str());
                report.push_back(line);
            }
            const auto bytes = font.bytes();
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
        qvfont::writeFileAtomically(output, file);
        // Printed after the write has succeeded, so a failed run reports no fonts on standard
        // output.
        for (const auto& line : report) std::fputs(line.c_str(), stdout);
        return 0;
    } catch (const qvfont::ConversionError& e) {
        std::fprintf(stderr, "qvfont: %s\n", e.what());
        return kExitFailure;
    }
}

int info(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage("info takes one font file");
    try {
        // The sound fonts before a broken one are listed, then the cause.
        std::string broken;
        const auto fonts = qvfont::parseFontFilePrefix(qvfont::readExistingFile(args[0]), broken);
        // readExistingFile gives an empty vector for a missing file, so no fonts and no cause
        // covers both cases in the message.
        if (fonts.empty() && broken.empty()) throw qvfont::ConversionError("empty or missing file");
        std::fputs(qvfont::describeFonts(fonts).c_str(), stdout);
        // Two sound fonts before a broken third are still listed on standard output, but the
        // command exits with 1.
        if (!broken.empty()) throw qvfont::ConversionError(broken);
        return 0;
    } catch (const qvfont::ConversionError& e) {
        std::fprintf(stderr, "qvfont: %s: %s\n", args[0].c_str(), e.what());
        return kExitFailure;
    }
}

int preview(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    long long position = 0;
    std::string codePage = "CP437";
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--codepage") {
            if (i + 1 >= args.size()) return usage("--codepage needs a code page");
            codePage = args[++i];
        } else if (args[i] == "--position") {
            // The bounds test comes first, so args[i + 1] is read only when it exists. The
            // accepted range, 0 to 0x7FFFFFFF, lets the later cast to size_t keep the value.
            if (i + 1 >= args.size() || !parseCount(args[i + 1], 0x7FFFFFFF, position)) {
                return usage("--position needs a byte position");
            }
            ++i;
        } else {
            // Words that begin with '-' are kept as well, so TEXT may start with a dash; a
            // mistyped option shows up as a wrong number of arguments.
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 3) return usage("preview takes FONTFILE OUT.png TEXT");
    // Needs no handler of its own, as runPreview prints its messages and returns the exit code.
    return qvfont::runPreview(rest[0], static_cast<size_t>(position), rest[1], rest[2], codePage);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before `args` is built: with argc 1, argv + 2 would lie behind argv + argc and the
    // range would be invalid.
    if (argc < 2) return usage("no command");
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "convert") return convert(args);
    if (command == "info") return info(args);
    if (command == "preview") return preview(args);
    if (command == "--help" || command == "-h") {
        // Help that was asked for goes to standard output with code 0, unlike usage(), which
        // writes to standard error.
        std::fputs(kUsage, stdout);
        return 0;
    }
    return usage("unknown command " + command);
}
