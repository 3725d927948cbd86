// What the monitor shows of the adapter's modes: the low-resolution modes
// against golden pictures, a banked client against the linear frame buffer,
// an 8-bit DAC, and the BIOS modes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/emulated/scanout.h"
#include "platform/emulated/vbe_mode_table.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/firmware_client.h"
#include "support/golden_picture.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// A test card: the sixteen text colours, the hues and the grey ramp of the
// default palette in bars, an outline on the screen's edge, a cross, a
// diagonal and a checkerboard, all in whole pixels, so that an error of
// geometry or colour shows.
struct Painter {
    std::function<void(int, int, int, int, uint8_t)> bar;  // corners included
    std::function<void(int, int, uint8_t)> pixel;
};

// Colours are palette indices, and later shapes paint over earlier ones, so the outline, the cross
// and the diagonal must follow the bars. Every painter gets the same whole-pixel coordinates,
// which lets pictures drawn by different routes be compared byte for byte.
void paintTestCard(const Painter& p, int w, int h) {
    p.bar(0, 0, w - 1, h - 1, 1);
    // Both edges of a bar come from the same division, so each bar ends one pixel before the next
    // begins, even where w is no multiple of the count. With w = 320 the 24 bars of the next row
    // run 0 to 12, 13 to 25, 26 to 39.
    for (int i = 0; i < 16; ++i) p.bar(i * w / 16, 0, (i + 1) * w / 16 - 1, h / 6, static_cast<uint8_t>(i));
    for (int i = 0; i < 24; ++i) p.bar(i * w / 24, h / 6 + 1, (i + 1) * w / 24 - 1, h / 3, static_cast<uint8_t>(32 + i));
    for (int i = 0; i < 16; ++i) p.bar(i * w / 16, h / 3 + 1, (i + 1) * w / 16 - 1, h / 2, static_cast<uint8_t>(16 + i));
    p.bar(0, 0, w - 1, 0, 15);
    p.bar(0, h - 1, w - 1, h - 1, 15);
    p.bar(0, 0, 0, h - 1, 15);
    p.bar(w - 1, 0, w - 1, h - 1, 15);
    p.bar(w / 4, h * 3 / 4, w * 3 / 4, h * 3 / 4, 14);
    p.bar(w / 2, h / 2 + 1, w / 2, h - 2, 14);
    for (int k = 0; k < h / 2 - 2; ++k) p.pixel(1 + k, h / 2 + 1 + k, 12);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) p.pixel(w - 18 + x, h - 18 + y, ((x + y) & 1) ? 15 : 0);
    }
}

// Drawing through the library into the mode's frame buffer.
Painter libraryPainter() {
    // Neither lambda holds a target: BAR and PUTP use the colour of the preceding SETCOL and draw
    // in the mode the library has set up. The mode set, SETPARAMS and CREATEVSEG therefore come
    // before the painting.
    return {[](int x1, int y1, int x2, int y2, uint8_t c) {
                SETCOL(c);
                BAR(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                    static_cast<int16_t>(y2));
            },
            [](int x, int y, uint8_t c) {
                SETCOL(c);
                PUTP(static_cast<int16_t>(x), static_cast<int16_t>(y));
            }};
}

// Drawing bytes straight into memory with `stride` bytes a line.
Painter memoryPainter(uint8_t* memory, uint32_t stride) {
    // The lambdas copy the pointer and the stride, not the memory, so the buffer must outlive the
    // painter. The stride may exceed the picture's width: at 1000 bytes a line, pixel (511, 383)
    // lies at 383 * 1000 + 511 = 383511.
    auto pixel = [=](int x, int y, uint8_t c) { memory[uint32_t(y) * stride + uint32_t(x)] = c; };
    return {[=](int x1, int y1, int x2, int y2, uint8_t c) {
                for (int y = y1; y <= y2; ++y) {
                    for (int x = x1; x <= x2; ++x) pixel(x, y, c);
                }
            },
            pixel};
}

// Asks twice: the first call passes no buffer and only learns the size, the second fills three
// bytes a pixel, 192000 for 320 by 200. The check is an EXPECT because a failed ASSERT returns
// without a value, which a function returning a vector cannot do.
std::vector<uint8_t> picture(uint16_t& width, uint16_t& height) {
    qv_machine_picture(nullptr, 0, &width, &height);
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    EXPECT_EQ(qv_machine_picture(rgb.data(), rgb.size(), &width, &height), 1);
    return rgb;
}

TEST(LowResolutionModes, EachDrawnThroughTheLibraryMatchesItsGoldenPicture) {
    // The modes past the VBE numbering (150h on), each with its golden
    // picture mode-<number>h.png.
    for (const emulated::VbeModeSpec& c : emulated::kVbeModes) {
        if (c.number < 0x150) continue;
        SCOPED_TRACE(::testing::Message() << std::hex << c.number << "h");
        EmulatedPc& pc = testing::startMachine();
        SETVESAMODE(static_cast<uint16_t>(0x4000 | c.number));
        QV_MODE_INFO* info = GETMODEINFO(c.number);
        ASSERT_EQ(info->x_resolution, c.width);
        ASSERT_EQ(info->y_resolution, c.height);
        SETPARAMS(info->x_resolution, info->y_resolution);
        CREATEVSEG();
        paintTestCard(libraryPainter(), c.width, c.height);
        QV_DISPLAY_STATE d{};
        qv_machine_display(&d);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        char name[32];
        std::snprintf(name, sizeof name, "mode-%03xh", c.number);
        std::string problem = testing::compareWithGolden(pc, name);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

TEST(LowResolutionModes, Mode13hMatchesItsGoldenPicture) {
    EmulatedPc& pc = testing::startMachine();
    SETMODE(0x13);
    paintTestCard(memoryPainter(pc.memory().conventional.data() + 0xA0000, 320), 320, 200);
    std::string problem = testing::compareWithGolden(pc, "mode-13h");
    EXPECT_TRUE(problem.empty()) << problem;
}

// A DOS program drawing in a banked mode: the pixel's offset picks the bank
// (4F05h when it changes) and its place in the 64 KB window at A000h.
class BankedClient {
public:
    // bank_ begins at 0 without asking the BIOS, so a client must be made after the mode set. A
    // later mode set, or a bank switch made elsewhere, would leave bank_ stale, and select() would
    // then skip a switch it needs.
    explicit BankedClient(EmulatedPc& pc) : pc_(pc), window_(pc.memory().conventional.data() + 0xA0000) {}

    void select(uint32_t bank) {
        if (bank == bank_) return;
        RealModeCallRegs r{};
        r.eax = 0x4F05;
        r.ebx = 0x0000;
        r.edx = bank;
        pc_.videoInterrupt(r);
        // 004Fh means that the call is supported and succeeded. On failure ASSERT leaves select()
        // here, before bank_ and switches_ change, so both reflect only switches that took place.
        ASSERT_EQ(r.eax & 0xFFFF, 0x004Fu);
        bank_ = bank;
        ++switches_;
    }
    Painter painter(uint32_t stride) {
        auto pixel = [this, stride](int x, int y, uint8_t c) {
            // At 640 bytes a line, pixel (255, 102) has offset 65535, the last byte of bank 0; its
            // right neighbour has 65536, byte 0 of bank 1. The bank can thus change in the middle
            // of a line.
            uint32_t offset = uint32_t(y) * stride + uint32_t(x);
            select(offset >> 16);
            window_[offset & 0xFFFF] = c;
        };
        // Filling line by line keeps the offsets rising within a bar, and so the switches few. The
        // painter captures this, so the client must outlive it.
        return {[pixel](int x1, int y1, int x2, int y2, uint8_t c) {
                    for (int y = y1; y <= y2; ++y) {
                        for (int x = x1; x <= x2; ++x) pixel(x, y, c);
                    }
                },
                pixel};
    }
    uint8_t read(uint32_t offset) {
        select(offset >> 16);
        return window_[offset & 0xFFFF];
    }
    int switches() const { return switches_; }

private:
    EmulatedPc& pc_;
    uint8_t* window_;
    uint32_t bank_ = 0;
    int switches_ = 0;
};

TEST(BankedModes, ABankedClientShowsTheSamePictureAsTheLinearFrameBuffer) {
    struct Case {
        uint16_t mode;
        int width, height;
        uint16_t scanLine;  // 0: the mode's own
    };
    const Case cases[] = {{0x101, 640, 480, 0}, {0x105, 1024, 768, 0}, {0x155, 512, 384, 1000}, {0x150, 320, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mode);
        auto setMode = [&](uint16_t bx) {
            RealModeCallRegs r{};
            r.eax = 0x4F02;
            r.ebx = bx;
            emulated::EmulatedPc::current()->videoInterrupt(r);
            ASSERT_EQ(r.eax & 0xFFFF, 0x004Fu);
            // At 1000 bytes a line, bank 2 begins at 131072 = 131 * 1000 + 72, in the middle of a
            // visible line. Lines of 512 bytes would not test that, since exactly 128 of them fill
            // a bank.
            if (c.scanLine) {
                r = {};
                r.eax = 0x4F06;
                r.ecx = c.scanLine;
                emulated::EmulatedPc::current()->videoInterrupt(r);
            }
        };
        EmulatedPc& linearPc = testing::startMachine();
        setMode(static_cast<uint16_t>(0x4000 | c.mode));
        // VBE lets a BIOS round a requested line length up, so the stride is read back and not
        // taken from the case.
        uint32_t stride = linearPc.bios().display().bytesPerLine;
        paintTestCard(memoryPainter(linearPc.memory().video.data(), stride), c.width, c.height);
        uint16_t w = 0, h = 0;
        std::vector<uint8_t> linear = picture(w, h);
        // Copied before the second machine starts. It spans whole lines, with the bytes to the
        // right of the picture, so the later memcmp also notices a stray write there.
        std::vector<uint8_t> linearVideo(linearPc.memory().video.begin(),
                                         linearPc.memory().video.begin() + stride * c.height);

        EmulatedPc& bankedPc = testing::startMachine();
        setMode(c.mode);
        ASSERT_EQ(bankedPc.bios().display().bytesPerLine, stride);
        BankedClient client(bankedPc);
        paintTestCard(client.painter(stride), c.width, c.height);
        if (c.mode == 0x150) {
            EXPECT_EQ(client.switches(), 0) << "64 000 bytes fit in bank 0";
        } else {
            // In 640 by 480 the background alone passes through banks 0 to 4, which is four
            // switches; going back to bank 0 for the first colour bar is the fifth.
            EXPECT_GT(client.switches(), 4);
        }
        // The picture must be taken before video memory is compared, because it also carries out
        // the window writes of the last bank, which no further bank switch would do.
        std::vector<uint8_t> banked = picture(w, h);
        EXPECT_TRUE(banked == linear) << "the banked picture differs from the linear one";
        // The pixels are in video memory, where the linear frame buffer sees
        // them.
        uint32_t size = 0;
        const uint8_t* video = qv_machine_video_memory(&size);
        EXPECT_EQ(video[(c.height - 1) * stride + c.width - 1], 15);
        EXPECT_EQ(std::memcmp(video, linearVideo.data(), linearVideo.size()), 0);
    }
}

TEST(BankedModes, TheWindowAndTheLinearFrameBufferSeeEachOthersWrites) {
    EmulatedPc& pc = testing::startMachine();
    RealModeCallRegs r{};
    r.eax = 0x4F02;
    r.ebx = 0x0101;  // banked
    pc.videoInterrupt(r);
    BankedClient client(pc);
    uint8_t* video = pc.memory().video.data();
    // Through the frame buffer, read through the window of another bank.
    video[3 * 0x10000 + 5] = 77;
    EXPECT_EQ(client.read(3 * 0x10000 + 5), 77);
    // Written through the window: in video memory at the next bank switch.
    uint8_t* window = pc.memory().conventional.data() + 0xA0000;
    window[6] = 88;
    client.select(4);
    EXPECT_EQ(video[3 * 0x10000 + 6], 88);
    // A frame-buffer write to the bank shown comes into the window at the
    // next picture; a window write goes out.
    video[4 * 0x10000 + 1] = 11;
    window[2] = 22;
    uint16_t w = 0, h = 0;
    picture(w, h);
    // Bytes 1 and 2 of bank 4 were changed on opposite sides since the last switch. Both must
    // survive, so the exchange cannot be a plain copy of the whole window in either direction.
    EXPECT_EQ(window[1], 11);
    EXPECT_EQ(video[4 * 0x10000 + 2], 22);
    // 4F05h get tells the bank; the window function pointer agrees.
    r = {};
    r.eax = 0x4F05;
    r.ebx = 0x0100;
    pc.videoInterrupt(r);
    EXPECT_EQ(r.edx & 0xFFFF, 4u);
    // A mode set takes the window's last bytes along, then clears.
    window[9] = 99;
    SETMODE(3);
    EXPECT_EQ(pc.bios().bankWindow().enabled(), false);
}

TEST(EightBitDac, ARampSetThrough4F09hShowsExactlyThoseValues) {
    testing::startMachine();
    EmulatedPc& pc = *EmulatedPc::current();
    SETVESAMODE(0x4101);
    uint8_t* video = qv_machine_video_memory(nullptr);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) video[y * 640 + x] = static_cast<uint8_t>(x / 2);
    }
    RealModeCallRegs r{};
    r.eax = 0x4F08;
    r.ebx = 0x0800;
    pc.videoInterrupt(r);
    ASSERT_EQ((r.ebx >> 8) & 0xFF, 8u);
    // The ramp: red i, green 255 - i, blue 3i mod 256, in a table of blue,
    // green, red, alignment.
    DosBlock block = pc.dpmiAllocateDosMemory(64);
    // 64 paragraphs of 16 bytes give the 1024 bytes that 256 entries of four bytes need; the
    // segment times 16 is the block's linear address.
    uint8_t* table = pc.memory().conventional.data() + (uint32_t{block.segment} << 4);
    auto ramp = [](int i) { return emulated::Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(3 * i)}; };
    for (int i = 0; i < 256; ++i) {
        table[i * 4] = ramp(i).blue;
        table[i * 4 + 1] = ramp(i).green;
        table[i * 4 + 2] = ramp(i).red;
        table[i * 4 + 3] = 0;
    }
    // The reset also leaves DI at 0, so that ES:DI points to the table's first entry.
    r = {};
    r.eax = 0x4F09;
    r.ebx = 0x00;
    r.ecx = 256;
    r.edx = 0;
    r.es = block.segment;
    pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, r);
    ASSERT_EQ(r.eax & 0xFFFF, 0x004Fu);
    uint16_t w = 0, h = 0;
    std::vector<uint8_t> rgb = picture(w, h);
    for (int x = 0; x < 640; ++x) {
        const uint8_t* p = &rgb[(479 * 640 + x) * 3];
        // ramp() wraps as the pixel bytes do. At x = 600 the pixel holds 300 mod 256 = 44, and
        // ramp(300) gives red 44, green 211 and blue 132, the same as ramp(44).
        emulated::Rgb expected = ramp(x / 2);
        ASSERT_EQ(p[0], expected.red) << x;
        ASSERT_EQ(p[1], expected.green) << x;
        ASSERT_EQ(p[2], expected.blue) << x;
    }
    // The snapshot that the window and recordings show agrees.
    emulated::Snapshot snapshot;
    emulated::takeSnapshot(pc, snapshot);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(snapshot.palette[i], ramp(i)) << i;
    // So does the PNG.
    std::string path = ::testing::TempDir() + "quorvan_dac8.png";
    ASSERT_EQ(qv_machine_save_png(path.c_str()), 1);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // The format must be set between the two libpng calls: the first fills in the file's own
    // format, and PNG_IMAGE_SIZE and the second call go by the one chosen here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> fromFile(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, fromFile.data(), 0, nullptr));
    EXPECT_TRUE(fromFile == rgb);
    std::filesystem::remove(path);
}

TEST(EightBitDac, AfterAModeSetTheLibrarysSixBitWritesShowAsBefore) {
    testing::startMachine();
    EmulatedPc& pc = *EmulatedPc::current();
    SETVESAMODE(0x4101);
    RealModeCallRegs r{};
    r.eax = 0x4F08;
    r.ebx = 0x0800;
    pc.videoInterrupt(r);
    SETVESAMODE(0x4101);
    qv_machine_video_memory(nullptr)[0] = 200;
    QV_PALETTE_ENTRY entry[256] = {};
    entry[200] = {63, 32, 1};
    SETPALETTE(entry, 0);
    uint16_t w = 0, h = 0;
    std::vector<uint8_t> rgb = picture(w, h);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 130);
    EXPECT_EQ(rgb[2], 4);
    // Fixed pairs of the 6-bit DAC: 0 to 0, 1 to 4, 32 to 130, 63 to 255.
    const uint8_t pairs[4][2] = {{0, 0}, {1, 4}, {32, 130}, {63, 255}};
    // All four pairs fit v * 4 + v / 16 in whole numbers: 32 gives 128 + 2 = 130, and 63 gives 252
    // + 3 = 255.
    for (const auto& pair : pairs) {
        // The index is written again for each pair, since the DAC moves on to the next entry after
        // three colour writes.
        pc.outPort(0x3C8, 7);
        for (int k = 0; k < 3; ++k) pc.outPort(0x3C9, pair[0]);
        EXPECT_EQ(pc.dac().shown(7), (emulated::Rgb{pair[1], pair[1], pair[1]}));
    }
}

TEST(BiosModePictures, EveryModeShowsItsMemory) {
    struct Case {
        uint8_t mode;
        uint16_t width, height;
        uint8_t graphics;  // QV_DISPLAY_STATE's kind
    };
    const Case cases[] = {{0x00, 360, 400, 0}, {0x01, 360, 400, 0}, {0x02, 720, 400, 0}, {0x03, 720, 400, 0},
                          {0x07, 720, 400, 0}, {0x13, 320, 200, 1}, {0x04, 320, 200, 3}, {0x05, 320, 200, 3},
                          {0x06, 640, 200, 3}, {0x0D, 320, 200, 3}, {0x0E, 640, 200, 3}, {0x0F, 640, 350, 3},
                          {0x10, 640, 350, 3}, {0x11, 640, 480, 3}, {0x12, 640, 480, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::hex << int(c.mode));
        EmulatedPc& pc = testing::startMachine();
        SETMODE(c.mode);
        uint16_t w = 0, h = 0;
        std::vector<uint8_t> rgb = picture(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_FALSE(std::any_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v != 0; }) && c.graphics) << "cleared";
        uint8_t* memory = pc.memory().conventional.data();
        if (c.mode == 0x13) {
            std::memset(memory + 0xA0000, 15, 320 * 10);
        } else if (c.mode <= 3 || c.mode == 7) {
            const std::string text = "Text in its mode";
            pc.consoleWrite({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        } else if (c.mode <= 6) {
            std::memset(memory + 0xB8000, 0xFF, 0x100);  // the CGA modes' memory is plain memory
        } else {
            for (uint32_t i = 0; i < 0x100; ++i) qv_machine_vga_write(i, 0xFF);  // the planes through the VGA
        }
        rgb = picture(w, h);
        EXPECT_TRUE(std::any_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v != 0; }));
        QV_DISPLAY_STATE d{};
        qv_machine_display(&d);
        EXPECT_EQ(d.graphics, c.graphics);
    }
}

}  // namespace
}  // namespace quorvan
