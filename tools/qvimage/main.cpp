// qvimage: PNG pictures to the library's Image and Sprite blocks and back,
// and palettes chosen for pictures.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "colour_matcher.h"
#include "image_error.h"
#include "image_files.h"
#include "palette_chooser.h"
#include "palette_file.h"
#include "picture_import.h"
#include "pixel_block.h"
#include "png_input.h"
#include "present/png_writer.h"

namespace {

using namespace qvimage;

// Returned for an ImageError or exhausted memory; a faulty command line returns kExitUsage, so a
// script can tell the two apart.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: qvimage import IN.png -o BLOCK [--sprite] [--palette PAL | --keep-palette] [--alpha-threshold N]\n"
    "         a PNG (indexed, grey, RGB or RGBA, any bit depth) to an Image block, or a Sprite with --sprite\n"
    "         --palette PAL       match every colour to the 256 DAC entries of PAL (768 bytes, 0 to 63)\n"
    "         --keep-palette      an indexed PNG keeps its indices; its palette goes to BLOCK's name with .pal\n"
    "                             (the default for indexed PNGs without --palette)\n"
    "         --alpha-threshold N sprites: pixels of alpha below N (0 to 256, default 128) become 0, the\n"
    "                             transparent value; no other pixel is 0\n"
    "       qvimage export BLOCK --palette PAL -o OUT.png [--sprite]\n"
    "         a block and its palette to an indexed PNG; with --sprite, 0 is transparent\n"
    "       qvimage palette IN.png -o PAL [--colors N] [--sprite] [--alpha-threshold N]\n"
    "         N colours (1 to 256, default 256) chosen for the picture, darkest first; with --sprite they\n"
    "         start at entry 1 (at most 255) and entry 0 stays black for transparency\n";

// Hands back the exit code so that a caller can report and leave in one statement. The problem and
// the full usage go to stderr, whereas --help prints the same text to stdout.
int usage(const std::string& problem) {
    std::fprintf(stderr, "qvimage: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

// The whole text must be a decimal number: "12x" leaves end at the x and fails. Empty text needs
// its own test, since strtol then leaves end at the terminator, just as after a good number. A
// number too large for long comes back as LONG_MAX and fails the range check. On failure value may
// already be overwritten.
bool parseNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// The options of all three commands; each checks what it takes.
struct Arguments {
    std::vector<std::string> inputs;
    std::string output, palette;
    bool sprite = false, keepPalette = false;
    // -1 means --colors was not given; parse accepts 1 to 256, so a value of 0 or more tells a
    // command that the option was there.
    long alphaThreshold = 128, colours = -1;
};

// Fills a from the arguments behind the command name. On false, problem holds the message and a
// may be half filled. An option given twice keeps its last value; inputs are collected and counted
// at the end.
bool parse(const std::vector<std::string>& args, Arguments& a, std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "-o" || arg == "--palette" || arg == "--alpha-threshold" || arg == "--colors";
        // Tested before any branch runs, because the branches below read args[++i] without a
        // bounds check of their own. The value is taken as it stands, even when it begins with a
        // dash.
        if (takesValue && i + 1 >= args.size()) {
            problem = arg + " needs a value";
            return false;
        }
        if (arg == "-o") {
            a.output = args[++i];
        } else if (arg == "--palette") {
            a.palette = args[++i];
        } else if (arg == "--alpha-threshold") {
            if (!parseNumber(args[++i], 0, 256, a.alphaThreshold)) {
                problem = "--alpha-threshold takes 0 to 256";
                return false;
            }
        } else if (arg == "--colors") {
            if (!parseNumber(args[++i], 1, 256, a.colours)) {
                problem = "--colors takes 1 to 256";
                return false;
            }
        } else if (arg == "--sprite") {
            a.sprite = true;
        } else if (arg == "--keep-palette") {
            a.keepPalette = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends here too, so it does not stand for standard input; an empty argument
            // is not an option and counts as an input name.
            problem = "unknown option " + arg;
            return false;
        } else {
            a.inputs.push_back(arg);
        }
    }
    if (a.inputs.size() != 1) {
        problem = a.inputs.empty() ? "no input file" : "one input file at a time";
        return false;
    }
    if (a.output.empty()) {
        problem = "no output file (-o FILE)";
        return false;
    }
    return true;
}

// BLOCK's name with .pal for its extension.
std::string paletteNameFor(const std::string& block) {
    const size_t slash = block.find_last_of('/');
    const size_t dot = block.find_last_of('.');
    // A dot counts as the start of an extension when it lies in the last path component and does
    // not directly follow the slash. "a.b/block" has its slash at 3 and its dot at 1, so it
    // becomes "a.b/block.pal"; "out/block.img" becomes "out/block.pal".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? block.substr(0, dot) : block) + ".pal";
}

// Contradictory options are refused before any file is read, and the block is encoded before
// anything is written, so a picture that encodeBlock refuses leaves no output behind.
int runImport(const Arguments& a) {
    if (a.colours >= 0) return usage("import takes no --colors");
    if (a.keepPalette && !a.palette.empty()) return usage("--palette and --keep-palette exclude each other");
    const std::string& in = a.inputs[0];
    ImportOptions options;
    options.sprite = a.sprite;
    options.alphaThreshold = static_cast<unsigned>(a.alphaThreshold);
    if (!a.palette.empty()) options.palette = decodePalette(readWholeFile(a.palette), a.palette);
    const PngPicture picture = readPng(in);
    // Whether the PNG is indexed is known after reading it, hence the late check. The flag changes
    // nothing else: without --palette, importPicture keeps an indexed picture's indices anyway.
    if (a.keepPalette && !picture.indexed) {
        throw ImageError(in + ": --keep-palette needs an indexed PNG; this picture has no palette to keep");
    }
    const Imported imported = importPicture(picture, in, options);
    // encodeBlock is not given the file name, so its errors are rethrown with the input's name in
    // front.
    const std::vector<uint8_t> block = [&] {
        try {
            return encodeBlock(imported.block, a.sprite);
        } catch (const ImageError& e) {
            throw ImageError(in + ": " + e.what());
        }
    }();
    std::string paletteName;
    if (imported.palette) {
        paletteName = paletteNameFor(a.output);
        // With "-o a.pal" the palette's name is again "a.pal", and the second write would replace
        // the block; an input of that name would be replaced likewise. The names are compared as
        // text.
        if (paletteName == a.output || paletteName == in) {
            throw ImageError(a.output + ": the palette would be written to " + paletteName + "; name the block otherwise");
        }
    }
    // Both files are ready before either is written.
    writeWholeFile(a.output, block);
    if (imported.palette) writeWholeFile(paletteName, encodePalette(*imported.palette));
    std::printf("%s: %s of %u x %u, %zu bytes", a.output.c_str(), a.sprite ? "sprite" : "image", imported.block.width,
                imported.block.height, block.size());
    if (imported.palette) std::printf("; its palette in %s", paletteName.c_str());
    std::printf("\n");
    if (imported.transparent) std::printf("  %zu transparent pixels are 0\n", imported.transparent);
    if (imported.movedOffZero) {
        std::printf("  %zu opaque pixels of colour 0 took the nearest other entry: 0 is transparent in a sprite\n",
                    imported.movedOffZero);
    }
    if (imported.alphaIgnored) std::printf("  the picture's transparency is dropped: an image has none (see --sprite)\n");
    return 0;
}

// Decodes both files fully before the PNG is started, so a bad block or palette is reported
// without touching the output.
int runExport(const Arguments& a) {
    if (a.keepPalette || a.colours >= 0) return usage("export takes --palette, -o and --sprite");
    if (a.palette.empty()) return usage("export needs the block's palette (--palette PAL)");
    const PixelBlock block = decodeBlock(readWholeFile(a.inputs[0]), a.inputs[0]);
    const Palette palette = decodePalette(readWholeFile(a.palette), a.palette);
    std::vector<quorvan::emulated::Rgb> colours;
    // The PNG holds 8-bit components, so each intensity is widened: 63 becomes 255 and 0 stays 0.
    for (const auto& e : palette) colours.push_back(fromDac(e));
    quorvan::present::IndexedPicture picture;
    picture.width = block.width;
    picture.height = block.height;
    // The picture borrows the pixels here and the colours below, so block and colours must live,
    // unchanged, until writeIndexedPng returns.
    picture.indices = block.pixels.data();
    picture.stride = block.width;
    picture.palette = colours.data();
    // -1 marks a picture without a transparent entry.
    picture.transparentIndex = a.sprite ? 0 : -1;
    std::string error;
    if (!quorvan::present::writeIndexedPng(a.output, picture, error)) {
        throw ImageError(a.output + ": cannot be written (" + error + ")");
    }
    std::printf("%s: %u x %u indexed PNG\n", a.output.c_str(), block.width, block.height);
    return 0;
}

// Counts the visible pixels by DAC colour, lets choosePalette pick from the counts, and places the
// result behind the reserved entry when a sprite is wanted.
int runPalette(const Arguments& a) {
    if (a.keepPalette || !a.palette.empty()) return usage("palette takes -o, --colors, --sprite and --alpha-threshold");
    // A sprite defaults to 255 because entry 0 is taken; an explicit 256 is refused on the next
    // line, as it would run past the last entry.
    const long wanted = a.colours >= 0 ? a.colours : (a.sprite ? 255 : 256);
    if (a.sprite && wanted > 255) return usage("a sprite's palette has at most 255 colours: entry 0 is transparent");
    const std::string& in = a.inputs[0];
    const PngPicture picture = readPng(in);
    ColourCounts counts;
    // One factor is widened first so that the product is not computed in a narrower type.
    const size_t area = size_t{picture.width} * picture.height;
    size_t counted = 0;
    for (size_t i = 0; i < area; ++i) {
        // An indexed picture keeps alpha per palette entry, the others as the fourth byte of each
        // RGBA pixel.
        const uint8_t alpha = picture.indexed ? picture.paletteAlpha[picture.indices[i]] : picture.rgba[i * 4 + 3];
        if (alpha < a.alphaThreshold) continue;  // transparent: its colour shows nowhere
        const quorvan::emulated::Rgb c = picture.indexed
                                             ? picture.palette[picture.indices[i]]
                                             : quorvan::emulated::Rgb{picture.rgba[i * 4], picture.rgba[i * 4 + 1],
                                                                      picture.rgba[i * 4 + 2]};
        counts.add(toDac(c));
        ++counted;
    }
    // A threshold of 256 ends here for every picture, since no 8-bit alpha reaches it. Without
    // this check choosePalette would return no colours and an all black palette would be written.
    if (counted == 0) throw ImageError(in + ": every pixel is transparent; there are no colours to choose from");
    const std::vector<quorvan::PaletteEntry> chosen = choosePalette(counts, static_cast<unsigned>(wanted));
    // Starts as zeros, so entry 0 of a sprite and the entries behind the last chosen colour stay
    // black.
    Palette palette{};
    const size_t first = a.sprite ? 1 : 0;
    // The index stays within 255: a sprite has at most 255 colours, and the last goes to 1 + 254.
    for (size_t i = 0; i < chosen.size(); ++i) palette[first + i] = chosen[i];
    writeWholeFile(a.output, encodePalette(palette));
    std::printf("%s: %zu colours from entry %zu, mean distance %.2f (3 dR + 5 dG + 2 dB in DAC steps)\n",
                a.output.c_str(), chosen.size(), first, meanMatchDistance(counts, chosen));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    const std::string command = argv[1];
    // Answered before parse, which would demand an input and an output file.
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command != "import" && command != "export" && command != "palette") return usage("unknown command " + command);
    Arguments a;
    std::string problem;
    // argc is at least 2 here, so the range is valid; with nothing behind the command it is empty
    // and parse reports the missing input.
    if (!parse(std::vector<std::string>(argv + 2, argv + argc), a, problem)) return usage(problem);
    // Failures in the commands below the option checks arrive as exceptions and become one line on
    // stderr; wrong options come back as kExitUsage through the return value.
    try {
        if (command == "import") return runImport(a);
        if (command == "export") return runExport(a);
        return runPalette(a);
    } catch (const ImageError& e) {
        std::fprintf(stderr, "qvimage: %s\n", e.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "qvimage: out of memory\n");
        return kExitFailure;
    }
}
