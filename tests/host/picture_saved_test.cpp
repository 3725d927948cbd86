// A picture the program saves reaches the presenters with its file name and
// the picture that went into the file: the page lists it and shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/emulated/scanout.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

struct Saved {
    // Held as a string of its own, since pictureSaved receives just a pointer to the characters.
    std::string path;
    emulated::Snapshot shown;
};

class SavingPresenter final : public present::Presenter {
public:
    explicit SavingPresenter(std::vector<Saved>& saved) : saved_(saved) {}
    void frame(const emulated::Snapshot&) override {}
    void pictureSaved(const emulated::Snapshot& shown, const char* path) override { saved_.push_back({path, shown}); }

private:
    // The vector stays with the test because the presenter itself is handed to the host, so
    // pictureSaved may run only while that vector lives.
    std::vector<Saved>& saved_;
};

class PictureSaved : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. When the file was not created, as in the second test, remove
    // just returns false.
    void TearDown() override {
        host::Host::destroyInstance();
        std::filesystem::remove(path_);
    }
    std::string path_ = ::testing::TempDir() + "quorvan_picture_saved_test.png";
};

TEST_F(PictureSaved, PresentersHearThePathAndGetThePictureOfTheFile) {
    emulated::EmulatedPc& pc = testing::startMachine();
    host::Host::instance().attach(&pc);
    std::vector<Saved> saved;
    host::Host::instance().addPresenter(std::make_unique<SavingPresenter>(saved));
    SETVESAMODE(0x4101);
    // Puts index 9 at x 5, y 10: byte 6405 with 640 bytes to a line.
    qv_machine_video_memory(nullptr)[640 * 10 + 5] = 9;
    ASSERT_EQ(qv_machine_save_png(path_.c_str()), 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].path, path_);
    // Scanned out of the same machine with nothing drawn since the save, so it stands for the
    // file's pixels; the PNG itself is not decoded.
    emulated::Picture file = emulated::scanout(pc);
    const emulated::Snapshot& s = saved[0].shown;
    ASSERT_EQ(s.width, file.width);
    ASSERT_EQ(s.height, file.height);
    // The snapshot has one palette index per pixel, the scanout three bytes, so pixel 6405 is
    // compared with bytes 19215 to 19217.
    for (size_t i = 0; i < s.indices.size(); ++i) {
        const emulated::Rgb& c = s.palette[s.indices[i]];
        ASSERT_TRUE(c.red == file.rgb[i * 3] && c.green == file.rgb[i * 3 + 1] && c.blue == file.rgb[i * 3 + 2])
            << "pixel " << i;
    }
}

TEST_F(PictureSaved, AFileThatCannotBeWrittenIsNotAnnounced) {
    emulated::EmulatedPc& pc = testing::startMachine();
    host::Host::instance().attach(&pc);
    std::vector<Saved> saved;
    host::Host::instance().addPresenter(std::make_unique<SavingPresenter>(saved));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(qv_machine_save_png((::testing::TempDir() + "no-such-dir/shot.png").c_str()), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace quorvan
