// The GIF LZW encoder against giflib: every picture is written once through
// the encoder and once through giflib's own EGifPutLine; the files must be
// the same bytes, and giflib's decoder must read the encoder's back index
// for index. Seeded random pictures of every kind and code size, every short
// sequence of a few colours, and pictures whose length puts the end of the
// data on each change of code width and each fresh table.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "present/gif_lzw.h"
#include "present/gif_pixels.h"

namespace quorvan::present {
namespace {

struct Picture {
    uint32_t width = 0, height = 0;
    int bitsPerPixel = 8;         // of the colour table: 1 to 8
    std::vector<uint8_t> pixels;  // width * height
};

int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* bytes, int count) {
    auto* in = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), in->bytes->size() - in->at);
    std::memcpy(bytes, in->bytes->data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

enum class Writer { kEncoder, kGiflib };

// A GIF file of the pictures, one image each, all with one colour table of
// the first picture's size.
std::vector<uint8_t> writeGif(const std::vector<Picture>& pictures, Writer writer, GifLzwEncoder& encoder) {
    std::vector<uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, appendBytes, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(1 << pictures.front().bitsPerPixel, nullptr);
    uint32_t width = 1, height = 1;
    for (const Picture& p : pictures) width = std::max(width, p.width), height = std::max(height, p.height);
    bool ok = EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map) != GIF_ERROR;
    for (const Picture& p : pictures) {
        ok = ok && EGifPutImageDesc(gif, 0, 0, int(p.width), int(p.height), false, nullptr) != GIF_ERROR;
        if (writer == Writer::kEncoder) {
            ok = ok && putGifPixels(gif, encoder, p.pixels);
        } else {
            std::vector<uint8_t> line = p.pixels;  // giflib masks the pixels in place
            ok = ok && EGifPutLine(gif, line.data(), int(line.size())) != GIF_ERROR;
        }
    }
    EXPECT_TRUE(ok) << GifErrorString(gif->Error);
    EXPECT_NE(EGifCloseFile(gif, &error), GIF_ERROR) << GifErrorString(error);
    GifFreeMapObject(map);
    return file;
}

// The images giflib's decoder reads from the file, or a failure.
::testing::AssertionResult readsBackExactly(const std::vector<uint8_t>& file, const std::vector<Picture>& pictures) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readBytes, &error);
    if (!gif) return ::testing::AssertionFailure() << "DGifOpen: " << GifErrorString(error);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (DGifSlurp(gif) == GIF_ERROR) {
        result = ::testing::AssertionFailure() << "DGifSlurp: " << GifErrorString(gif->Error);
    } else if (gif->ImageCount != int(pictures.size())) {
        result = ::testing::AssertionFailure() << gif->ImageCount << " images read, " << pictures.size() << " written";
    } else {
        for (size_t k = 0; k < pictures.size() && result; ++k) {
            const Picture& p = pictures[k];
            const SavedImage& image = gif->SavedImages[k];
            const uint8_t mask = uint8_t((1u << std::max(2, p.bitsPerPixel)) - 1);
            for (size_t i = 0; i < p.pixels.size(); ++i) {
                if (image.RasterBits[i] != (p.pixels[i] & mask)) {
                    result = ::testing::AssertionFailure()
                             << "image " << k << ": pixel " << i << " of " << p.pixels.size() << " reads "
                             << int(image.RasterBits[i]) << ", written " << int(p.pixels[i] & mask);
                    break;
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

// Both checks on one file of pictures.
void expectSameAsGiflib(const std::vector<Picture>& pictures, GifLzwEncoder& encoder) {
    const std::vector<uint8_t> ours = writeGif(pictures, Writer::kEncoder, encoder);
    const std::vector<uint8_t> theirs = writeGif(pictures, Writer::kGiflib, encoder);
    EXPECT_TRUE(readsBackExactly(ours, pictures));
    ASSERT_EQ(ours.size(), theirs.size()) << "the encoder's file is not giflib's size";
    const auto [a, b] = std::mismatch(ours.begin(), ours.end(), theirs.begin());
    EXPECT_TRUE(a == ours.end()) << "the files differ from byte " << (a - ours.begin()) << " of " << ours.size();
}

uint32_t testSeed() {
    if (const char* fixed = std::getenv("QUORVAN_TEST_SEED")) return uint32_t(std::strtoul(fixed, nullptr, 10));
    return std::random_device{}();
}

// The kinds of picture: what a screen holds, and what stresses the table.
enum class Kind { kNoise, kLongRuns, kTwoColours, kDitheredGradient, kRepeatedPattern, kCount };

const char* kindName(Kind k) {
    static const char* const names[] = {"noise", "long runs", "two colours", "dithered gradient", "repeated pattern"};
    return names[int(k)];
}

Picture randomPicture(std::mt19937& rng, Kind kind, uint32_t width, uint32_t height, int bits) {
    Picture p{width, height, bits, std::vector<uint8_t>(size_t{width} * height)};
    const uint32_t colours = 1u << std::max(2, bits);
    // Now and then pixels above the table's size, which both writers take
    // modulo its size.
    const uint32_t range = rng() % 8 == 0 ? 256 : colours;
    const uint8_t a = uint8_t(rng() % range), b = uint8_t(rng() % range);
    const uint32_t period = 1 + rng() % 37;
    std::vector<uint8_t> pattern(period);
    for (auto& v : pattern) v = uint8_t(rng() % range);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint32_t x = uint32_t(i % width), y = uint32_t(i / width);
        switch (kind) {
            case Kind::kNoise: p.pixels[i] = uint8_t(rng() % range); break;
            case Kind::kLongRuns: p.pixels[i] = i == 0 || rng() % 300 == 0 ? uint8_t(rng() % range) : p.pixels[i - 1]; break;
            case Kind::kTwoColours: p.pixels[i] = rng() % 3 == 0 ? a : b; break;
            case Kind::kDitheredGradient: p.pixels[i] = uint8_t(((x + y) * colours / (width + height) + ((x ^ y) & 1)) % range); break;
            case Kind::kRepeatedPattern: p.pixels[i] = pattern[i % period]; break;
            case Kind::kCount: break;
        }
    }
    return p;
}

TEST(GifLzw, RandomPicturesAreGiflibsBytesAndReadBackExactly) {
    const uint32_t seed = testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORVAN_TEST_SEED repeats it)");
    std::mt19937 rng(seed);
    GifLzwEncoder encoder;  // one encoder for every picture: nothing may carry over
    for (int round = 0; round < 400; ++round) {
        const Kind kind = Kind(rng() % int(Kind::kCount));
        const int bits = 1 + int(rng() % 8);
        uint32_t width, height;
        switch (rng() % 4) {
            case 0: width = 1 + rng() % 4, height = 1 + rng() % 4; break;          // a few pixels
            case 1: width = 1 + rng() % 300, height = 1; break;                    // one line
            case 2: width = 1 + rng() % 200, height = 1 + rng() % 200; break;      // up to a few tables
            default: width = 200 + rng() % 440, height = 100 + rng() % 380; break;  // a screen: many fresh tables
        }
        SCOPED_TRACE(std::string(kindName(kind)) + ", " + std::to_string(width) + " x " + std::to_string(height) +
                     ", " + std::to_string(bits) + " bits, round " + std::to_string(round));
        expectSameAsGiflib({randomPicture(rng, kind, width, height, bits)}, encoder);
        if (HasFailure()) return;
    }
}

// Every sequence of up to `longest` pixels of `colours` values, one image
// each, in one file.
std::vector<Picture> everySequence(uint32_t colours, uint32_t longest, int bits) {
    std::vector<Picture> pictures;
    for (uint32_t length = 1; length <= longest; ++length) {
        uint32_t combinations = 1;
        for (uint32_t k = 0; k < length; ++k) combinations *= colours;
        for (uint32_t n = 0; n < combinations; ++n) {
            Picture p{length, 1, bits, std::vector<uint8_t>(length)};
            for (uint32_t k = 0, rest = n; k < length; ++k, rest /= colours) p.pixels[k] = uint8_t(rest % colours);
            pictures.push_back(std::move(p));
        }
    }
    return pictures;
}

TEST(GifLzw, EveryShortSequenceOfFewColours) {
    GifLzwEncoder encoder;
    struct Set {
        uint32_t colours, longest;
        int bits;
    };
    for (const Set set : {Set{2, 12, 1}, Set{4, 7, 2}, Set{8, 5, 3}}) {
        const std::vector<Picture> all = everySequence(set.colours, set.longest, set.bits);
        // Files of a thousand images: giflib's reader grows its list of
        // images one at a time.
        for (size_t first = 0; first < all.size(); first += 1000) {
            SCOPED_TRACE(std::to_string(set.colours) + " colours, up to " + std::to_string(set.longest) +
                         " pixels, from sequence " + std::to_string(first));
            expectSameAsGiflib({all.begin() + first, all.begin() + std::min(all.size(), first + 1000)}, encoder);
        }
    }
}

// A sequence in which no two neighbours repeat a pair that came before, so
// that every pixel but the last ends a code: the count of codes, and so
// the width of the end code and the moments of fresh tables, follow from
// the length alone.
std::vector<uint8_t> noPairTwice(uint32_t colours, size_t length) {
    // Each value, then each pair of it with a higher value: the words of a
    // de Bruijn sequence of order 2, which holds every pair once.
    std::vector<uint8_t> all;
    for (uint32_t a = 0; a < colours; ++a) {
        all.push_back(uint8_t(a));
        for (uint32_t b = a + 1; b < colours; ++b) all.insert(all.end(), {uint8_t(a), uint8_t(b)});
    }
    all.resize(std::min(all.size(), length));
    return all;
}

struct WidthCase {
    const char* name;
    int bits;
    int firstCodes;  // codes the table makes before the end, counted from the first free one
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class GifLzwEnd : public ::testing::TestWithParam<WidthCase> {};

// The end code is one bit wider when the last code fills the width; after
// 4095 codes the table starts afresh.
TEST_P(GifLzwEnd, FallsOnEveryWidthChangeAndFreshTable) {
    const WidthCase& c = GetParam();
    GifLzwEncoder encoder;
    const uint32_t colours = 1u << c.bits;
    for (int delta = -2; delta <= 2; ++delta) {
        // Pixels = codes made + 1: each pixel after the first makes one.
        const size_t length = size_t(c.firstCodes + delta + 1);
        SCOPED_TRACE(std::to_string(length) + " pixels");
        Picture p{uint32_t(length), 1, c.bits, noPairTwice(colours, length)};
        ASSERT_EQ(p.pixels.size(), length);
        expectSameAsGiflib({p}, encoder);
    }
}

// Codes made from the first free code (clear code + 2) up to each width
// change: the next code reaches 1 << width.
INSTANTIATE_TEST_SUITE_P(
    Widths, GifLzwEnd,
    ::testing::Values(WidthCase{"eight_bits_to_10", 8, 512 - 258}, WidthCase{"eight_bits_to_11", 8, 1024 - 258},
                      WidthCase{"eight_bits_to_12", 8, 2048 - 258},
                      WidthCase{"eight_bits_table_full", 8, 4095 - 258},
                      WidthCase{"eight_bits_after_fresh_table", 8, 4095 - 258 + 1 + 512 - 258},
                      WidthCase{"eight_bits_two_fresh_tables", 8, 2 * (4095 - 258 + 1)},
                      WidthCase{"seven_bits_to_9", 7, 256 - 130}, WidthCase{"seven_bits_table_full", 7, 4095 - 130},
                      WidthCase{"five_bits_to_7", 5, 64 - 34}, WidthCase{"five_bits_to_11", 5, 1024 - 34}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

TEST(GifLzw, LongRunsOfEveryLengthAndFlatPictures) {
    GifLzwEncoder encoder;
    std::vector<Picture> pictures;
    // Runs of one index grow their codes one pixel at a time: every length
    // up to a few hundred, between other indices.
    Picture runs{1, 1, 8, {}};
    for (uint32_t length = 1; length <= 400; ++length) {
        runs.pixels.insert(runs.pixels.end(), length, uint8_t(length % 3));
        runs.pixels.push_back(uint8_t(100 + length % 7));
    }
    runs.width = 1000;  // GIF sizes are 16 bits
    runs.pixels.resize((runs.pixels.size() + 999) / 1000 * 1000, 7);
    runs.height = uint32_t(runs.pixels.size() / 1000);
    pictures.push_back(runs);
    // Whole screens of one index, and of two halves.
    Picture flat{1024, 768, 8, std::vector<uint8_t>(1024 * 768, 42)};
    pictures.push_back(flat);
    std::fill(flat.pixels.begin() + flat.pixels.size() / 2, flat.pixels.end(), uint8_t(43));
    pictures.push_back(flat);
    expectSameAsGiflib(pictures, encoder);
}

TEST(GifLzw, EveryCodeSizeForOnePixel) {
    GifLzwEncoder encoder;
    for (int bits = 1; bits <= 8; ++bits) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        expectSameAsGiflib({Picture{1, 1, bits, {uint8_t((1u << bits) - 1)}}}, encoder);
    }
}

std::vector<uint8_t> encoded(GifLzwEncoder& encoder, const std::vector<uint8_t>& pixels, int codeSize) {
    const std::span<const uint8_t> data = encoder.encode(pixels, codeSize);
    return {data.begin(), data.end()};
}

TEST(GifLzw, NoPixelsAreAClearCodeAndTheEnd) {
    GifLzwEncoder encoder;
    // 256 and 257 in 9 bits each, from the lowest bit: one block of three
    // bytes, then the empty block.
    EXPECT_EQ(encoded(encoder, {}, 8), (std::vector<uint8_t>{3, 0x00, 0x03, 0x02, 0}));
}

TEST(GifLzw, CodeSizesOutsideTheRangeAreTheNearest) {
    GifLzwEncoder encoder;
    const std::vector<uint8_t> pixels{1, 2, 3, 3, 3, 1, 2, 3};
    EXPECT_EQ(encoded(encoder, pixels, -5), encoded(encoder, pixels, 2));
    EXPECT_EQ(encoded(encoder, pixels, 1), encoded(encoder, pixels, 2));
    EXPECT_EQ(encoded(encoder, pixels, 40), encoded(encoder, pixels, 8));
}

}  // namespace
}  // namespace quorvan::present
