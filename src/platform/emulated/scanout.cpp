/*
 * Builds the monitor picture from the adapter's state, as palette indices or as finished RGB.
 * ShownLines picks its source when constructed: plain memory for VBE and mode 13h as set, or a
 * raster that works from the VGA's planes. Consumers first ask whole() for the frame in one block
 * and otherwise fetch it line by line. The snapshot keeps indices and palette apart, while the RGB
 * paths look the colours up as they write.
 */
#include "platform/emulated/scanout.h"

#include <algorithm>
#include <cstring>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/pixel_formats.h"

namespace quorvan::emulated {

ShownLines::ShownLines(EmulatedPc& pc) {
    // Pixels a banked program drew through the A000h window reach video
    // memory before they are shown.
    pc.bios().syncBankWindow();
    const DisplayState& d = pc.bios().display();
    kind_ = d.kind;
    width_ = d.width;
    height_ = d.height;
    scratch_.resize(width_);
    switch (kind_) {
        case DisplayKind::Vbe:
            memory_ = pc.memory().video.data();
            memorySize_ = pc.memory().video.size();
            stride_ = d.bytesPerLine;
            // 64-bit arithmetic keeps a large start from wrapping. With startY 10, 640 bytes per
            // line and startX 5 the picture begins at byte 6405.
            start_ = uint64_t{d.startY} * d.bytesPerLine + d.startX;
            lineCompare_ = pc.crtc().lineCompare();
            break;
        case DisplayKind::Graphics13h:
            // Once a program has changed the registers from the standard mode, linear memory no
            // longer describes the picture, so the case falls through to the raster.
            if (isStandardMode13h(pc.crtc(), pc.sequencer(), pc.attribute())) {
                memory_ = pc.memory().conventional.data() + kGraphicsWindow;
                memorySize_ = 0x10000;
                stride_ = 320;
                start_ = 0;
                // The largest ten-bit line compare: a picture of up to 1024 lines has no split.
                lineCompare_ = 0x3FF;
                break;
            }
            [[fallthrough]];
        case DisplayKind::BiosGraphics:
            raster_.emplace(pc.crtc(), pc.sequencer(), pc.graphics(), pc.attribute(), pc.vgaMemory());
            width_ = raster_->width();
            height_ = raster_->height();
            // The registers may give another width than the display state, so the line buffer is
            // sized again before a line is drawn into it.
            scratch_.resize(width_);
            break;
        case DisplayKind::Text:
            text_.emplace(pc.crtc(), pc.sequencer(), pc.attribute(), pc.vgaMemory(), pc.clock().retraceCount());
            width_ = text_->width();
            height_ = text_->height();
            scratch_.resize(width_);
            break;
    }
}

const uint8_t* ShownLines::line(uint32_t y) {
    if (raster_) {
        raster_->line(y, scratch_.data());
        return scratch_.data();
    }
    if (text_) {
        text_->line(y, scratch_.data());
        return scratch_.data();
    }
    return graphicsLine(y);
}

// The choice of cases must match the ShownLines constructor: scanout() sizes its buffer from this
// result, and scanoutRgb24() then writes as many bytes as ShownLines reports.
void pictureSize(EmulatedPc& pc, uint16_t& width, uint16_t& height) {
    const DisplayState& d = pc.bios().display();
    if (d.kind == DisplayKind::BiosGraphics ||
        (d.kind == DisplayKind::Graphics13h && !isStandardMode13h(pc.crtc(), pc.sequencer(), pc.attribute()))) {
        VgaRaster raster(pc.crtc(), pc.sequencer(), pc.graphics(), pc.attribute(), pc.vgaMemory());
        width = raster.width();
        height = raster.height();
        return;
    }
    if (d.kind == DisplayKind::Text) {
        // Only the size is read from this raster, so it gets 0 for the retrace count.
        VgaTextRaster text(pc.crtc(), pc.sequencer(), pc.attribute(), pc.vgaMemory(), 0);
        width = text.width();
        height = text.height();
        return;
    }
    width = d.width;
    height = d.height;
}

const uint8_t* ShownLines::whole() const {
    if (raster_ || text_ || !memory_ || height_ == 0 || stride_ != width_ || lineCompare_ < height_ - 1u)
        return nullptr;
    if (start_ + uint64_t{height_} * width_ > memorySize_) return nullptr;
    return memory_ + start_;
}

const uint8_t* ShownLines::graphicsLine(uint32_t y) {
    // Below the split the picture continues from the start of memory.
    uint64_t offset = y <= lineCompare_ ? start_ + uint64_t{y} * stride_ : uint64_t{y - lineCompare_ - 1} * stride_;
    if (offset + width_ <= memorySize_) return memory_ + offset;
    // A line crossing the end is pieced together in scratch_: with 1000 bytes of memory, offset
    // 900 and width 320, 100 bytes are copied and 220 zeroed. A line wholly past the end is all
    // zeros.
    uint64_t inside = offset < memorySize_ ? std::min<uint64_t>(memorySize_ - offset, width_) : 0;
    if (inside) std::memcpy(scratch_.data(), memory_ + offset, inside);
    std::memset(scratch_.data() + inside, 0, width_ - inside);
    return scratch_.data();
}

ShownPalette shownPalette(EmulatedPc& pc) {
    const VgaDac& dac = pc.dac();
    ShownPalette palette;
    // Applying the mask here spares the row converters from knowing it: with mask 0Fh, index 1Fh
    // gets the colour of entry 0Fh.
    for (unsigned i = 0; i < 256; ++i) palette[i] = dac.shown(static_cast<uint8_t>(i & dac.pixelMask()));
    return palette;
}

void takeSnapshot(EmulatedPc& pc, Snapshot& out) {
    ShownLines lines(pc);
    const DisplayState& d = pc.bios().display();
    out.kind = d.kind;
    out.mode = d.kind == DisplayKind::Vbe ? static_cast<uint16_t>(d.vbeMode & 0x1FF) : d.biosMode;
    out.width = lines.width();
    out.height = lines.height();
    out.indices.resize(size_t{out.width} * out.height);
    if (const uint8_t* whole = lines.whole()) {
        std::memcpy(out.indices.data(), whole, out.indices.size());
    } else {
        for (uint32_t y = 0; y < out.height; ++y) {
            // Copied at once, because the next line() call may overwrite the same scratch buffer.
            std::memcpy(out.indices.data() + size_t{y} * out.width, lines.line(y), out.width);
        }
    }
    out.palette = shownPalette(pc);
    out.retrace = pc.clock().retraceCount();
    out.timeNs = pc.clock().now();
    out.modeSerial = pc.bios().modeSerial();
}

void scanoutRgb24(EmulatedPc& pc, uint8_t* out) {
    ShownLines lines(pc);
    const Rgb24Table table = rgb24Table(shownPalette(pc));
    const Rgb24RowFunction row = pixelFormatKernel().rgb24;
    const size_t lineBytes = size_t{lines.width()} * 3;
    if (const uint8_t* whole = lines.whole())
        return row(whole, size_t{lines.width()} * lines.height(), table.packed.data(), out);
    for (uint32_t y = 0; y < lines.height(); ++y)
        row(lines.line(y), lines.width(), table.packed.data(), out + y * lineBytes);
}

void scanoutXrgb8888(EmulatedPc& pc, uint32_t* out, size_t pitch) {
    ShownLines lines(pc);
    const XrgbTable table = xrgbTable(shownPalette(pc));
    const XrgbRowFunction row = pixelFormatKernel().xrgb;
    const uint8_t* whole = lines.whole();
    // The pitch counts pixels, not bytes. One call over the frame writes without gaps, so it fits
    // only when the pitch equals the width.
    if (whole && pitch == lines.width()) return row(whole, size_t{lines.width()} * lines.height(), table.data(), out);
    for (uint32_t y = 0; y < lines.height(); ++y) row(lines.line(y), lines.width(), table.data(), out + y * pitch);
}

Picture scanout(EmulatedPc& pc) {
    Picture p;
    pictureSize(pc, p.width, p.height);
    p.rgb.resize(size_t{p.width} * p.height * 3);
    scanoutRgb24(pc, p.rgb.data());
    return p;
}

}  // namespace quorvan::emulated
