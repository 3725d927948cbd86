/*
 * Reads outline and bitmap fonts through FreeType and returns glyphs as coverage from 0 to 255.
 * The constructor opens the face from memory, then selects a size and a character map, and every
 * later lookup depends on both. A lookup loads the glyph into the slot of the face and copies it
 * out, so a returned glyph does not change with the next lookup.
 */
#include "freetype_reader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_BITMAP_H

#include <strings.h>

#include <cstring>

#include "conversion_error.h"

namespace qvfont {

namespace {

std::string describe(FT_Error error) {
    // The text is null when FreeType was built without error strings; the number is shown then.
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

// Owners that release FreeType objects also when the constructor throws.
struct LibraryHandle {
    FT_Library library = nullptr;
    ~LibraryHandle() { if (library) FT_Done_FreeType(library); }
};
struct FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle() { if (face) FT_Done_Face(face); }
};

// Keeps the font bytes, the library and the face together for as long as glyphs are needed.
// FreeType does not copy the bytes, so bytes_ must not be changed or resized while the face is
// open.
class FreeTypeSource : public FontSource {
public:
    FreeTypeSource(std::vector<uint8_t> bytes, const RasterOptions& options)
        : bytes_(std::move(bytes)), options_(options) {
        if (FT_Init_FreeType(&libraryHandle_.library) != 0) throw ConversionError("cannot start FreeType");
        library_ = libraryHandle_.library;
        FT_Error error = FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &faceHandle_.face);
        face_ = faceHandle_.face;
        // Tested before the general case, so that a foreign file gets the list of formats and a
        // recognised but broken one gets FreeType's cause.
        if (error == FT_Err_Unknown_File_Format) {
            throw ConversionError("not a font format this tool reads (BDF, PCF, OTB, PSF, TTF, OTF)");
        }
        if (error != 0) throw ConversionError("malformed or truncated font: " + describe(error));
        chooseSize();
        chooseCharmap();
    }

    std::string name() const override { return face_->family_name ? face_->family_name : ""; }
    bool unicodeKeys() const override { return unicode_; }

    std::optional<SourceGlyph> glyph(uint32_t key) override {
        const FT_UInt index = FT_Get_Char_Index(face_, key);
        // FreeType returns index 0 for a character that the map lacks.
        if (index == 0) return std::nullopt;
        // One load gives both the bitmap and the advance, so that they agree
        // on the hinting.
        FT_Int32 flags = FT_LOAD_RENDER;
        // The render targets matter only for outlines; a bitmap strike is taken with the pixels it
        // has.
        if (FT_IS_SCALABLE(face_)) {
            flags |= options_.antiAlias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        }
        FT_Error error = FT_Load_Glyph(face_, index, flags);
        if (error != 0) {
            throw ConversionError("malformed or truncated font: glyph " + std::to_string(index) + " does not load (" +
                                  describe(error) + ")");
        }
        FT_GlyphSlot slot = face_->glyph;
        FT_Bitmap converted;
        // Makes the bitmap valid for FT_Bitmap_Done, also when the conversion fails.
        FT_Bitmap_Init(&converted);
        // Turns every source depth into one byte per pixel, so the loop below needs no case for
        // packed mono bits. Alignment 1 asks for rows without padding.
        error = FT_Bitmap_Convert(library_, &slot->bitmap, &converted, 1);
        if (error != 0) {
            FT_Bitmap_Done(library_, &converted);
            throw ConversionError("glyph " + std::to_string(index) + " has a bitmap FreeType cannot convert");
        }
        SourceGlyph g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(converted.width);
        g.height = static_cast<int>(converted.rows);
        // The advance is in 1/64 pixel, and adding 32 rounds it to the nearest pixel: 543 gives 8
        // and 544 gives 9.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // A glyph without ink, such as a space, has no pixels here but keeps its advance.
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        // Converted bitmaps hold 0 .. num_grays - 1 (0 and 1 for mono).
        const int maxLevel = converted.num_grays > 1 ? converted.num_grays - 1 : 1;
        for (int r = 0; r < g.height; ++r) {
            const uint8_t* row = converted.buffer + static_cast<ptrdiff_t>(r) * converted.pitch;
            for (int c = 0; c < g.width; ++c) {
                // Stretches the levels to the full range: a mono 1 becomes 255, and level 3 of 16
                // greys becomes 3 * 255 / 15 = 51.
                g.coverage[static_cast<size_t>(r) * g.width + c] = static_cast<uint8_t>(row[c] * 255 / maxLevel);
            }
        }
        FT_Bitmap_Done(library_, &converted);
        return g;
    }

private:
    void chooseSize() {
        if (FT_IS_SCALABLE(face_)) {
            if (options_.pixelSize <= 0) throw ConversionError("an outline font needs a pixel size (--size N)");
            // A width of 0 tells FreeType to use the height for both directions.
            FT_Error error = FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(options_.pixelSize));
            if (error != 0) throw ConversionError("cannot set pixel size " + std::to_string(options_.pixelSize) + ": " + describe(error));
            return;
        }
        // Bitmap fonts have strikes; pixel sizes cannot be set on them.
        if (face_->num_fixed_sizes <= 0) throw ConversionError("malformed font: no outlines and no bitmap strike");
        // Without a requested size the first strike is used.
        int chosen = 0;
        if (options_.pixelSize > 0) {
            chosen = -1;
            std::string sizes;
            for (int i = 0; i < face_->num_fixed_sizes; ++i) {
                const FT_Bitmap_Size& s = face_->available_sizes[i];
                // A strike answers to its height or to its size in pixels per em, which is in 1/64
                // pixel too: height 13 with y_ppem 768 matches both 13 and 12. The loop runs on
                // after a match, so the last matching strike wins.
                if (s.height == options_.pixelSize || ((s.y_ppem + 32) >> 6) == options_.pixelSize) chosen = i;
                // Collects the heights for the error message in case nothing matches.
                sizes += (sizes.empty() ? "" : ", ") + std::to_string(s.height);
            }
            if (chosen < 0) {
                throw ConversionError("no strike of " + std::to_string(options_.pixelSize) + " pixels in this bitmap font (it has " + sizes + ")");
            }
        }
        FT_Error error = FT_Select_Size(face_, chosen);
        if (error != 0) throw ConversionError("cannot select the bitmap strike: " + describe(error));
    }

    void chooseCharmap() {
        const char* encoding = nullptr;
        const char* registry = nullptr;
        // Succeeds only for BDF and PCF fonts, which name their charset; other formats go on to
        // the character maps below.
        if (FT_Get_BDF_Charset_ID(face_, &encoding, &registry) == 0 && registry && encoding) {
            const bool iso10646 = strcasecmp(registry, "ISO10646") == 0;
            // Only part 1 of ISO8859 agrees with Unicode; the other parts are looked up by their
            // native codes.
            const bool latin1 = strcasecmp(registry, "ISO8859") == 0 && std::strcmp(encoding, "1") == 0;
            if (iso10646 || latin1) {
                // Latin-1 codes are the first 256 Unicode code points.
                unicode_ = true;
                return;
            }
            // Another charset: FreeType leaves the charmap unset, and every
            // lookup would quietly give the default glyph.
            unicode_ = false;
            if (face_->num_charmaps > 0) FT_Set_Charmap(face_, face_->charmaps[0]);
            return;
        }
        // A Unicode map is preferred; failing that, the font's first map is used and its keys
        // count as native codes.
        if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0) {
            unicode_ = true;
            return;
        }
        // Must come before charmaps[0] is read, as there is no first map in an empty list.
        if (face_->num_charmaps == 0) throw ConversionError("the font has no character map");
        unicode_ = false;
        FT_Set_Charmap(face_, face_->charmaps[0]);
    }

    std::vector<uint8_t> bytes_;  // FreeType reads the face from here
    RasterOptions options_;
    LibraryHandle libraryHandle_;  // declared before the face: released after it
    FaceHandle faceHandle_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool unicode_ = true;
};

}  // namespace

std::unique_ptr<FontSource> readWithFreeType(std::vector<uint8_t> bytes, const RasterOptions& options) {
    // The bytes are moved into the source, which has checked the face, size and character map by
    // the time it is returned.
    return std::make_unique<FreeTypeSource>(std::move(bytes), options);
}

}  // namespace qvfont
