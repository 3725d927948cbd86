// The host between the machine and its presenters: a snapshot at every
// retrace, the last picture of a mode, one finish at the end, and the window
// closing the program. The clock is stepped by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_settings.h"
#include "quorvan.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::ManualTimeSource;
using emulated::Snapshot;
using testing::ProgramEnded;

// Drives the host with a clock stepped by hand and checks what reaches its presenters. The
// fixture's fake presenter copies every snapshot into a Seen, which the test reads; the two flags
// go the other way and let the test play the user. A retrace reaches the host when the program
// waits for it, or when the clock is advanced, the machine is woken and the next library call
// looks. The last test stands apart and checks only how the scale setting is read.
struct Seen {
    std::vector<Snapshot> frames;
    std::vector<Snapshot> modeEnds;
    std::vector<Snapshot> finishes;
    bool close = false;
    bool input = false;
};

// The host takes ownership of the presenter, so the records are kept in a Seen that belongs to the
// fixture and must outlive the host.
class FakePresenter final : public present::Presenter {
public:
    explicit FakePresenter(Seen& seen) : seen_(seen) {}
    void frame(const Snapshot& s) override { seen_.frames.push_back(s); }
    void modeEnding(const Snapshot& s) override { seen_.modeEnds.push_back(s); }
    void finish(const Snapshot& s) override { seen_.finishes.push_back(s); }
    bool closeRequested() const override { return seen_.close; }
    bool hasInput() const override { return seen_.input; }

private:
    Seen& seen_;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto time = std::make_unique<ManualTimeSource>();
        // The plain pointers are taken before ownership moves on, the clock's to the machine and
        // the machine's to the library.
        time_ = time.get();
        auto pc = std::make_unique<emulated::EmulatedPc>(testing::quietConfig(), std::move(time));
        // Throwing lets a test go on after the program's end and look at what the presenters got.
        pc->setProgramEndHandler([](int code) { throw ProgramEnded{code}; });
        pc_ = pc.get();
        restartLibrary(std::move(pc));
        host_ = std::make_unique<host::Host>(host::Host::WakesByHand{});
        // The machine is attached first because a new presenter is given a picture at once.
        host_->attach(pc_);
        host_->addPresenter(std::make_unique<FakePresenter>(seen_));
    }
    // seen_ is declared after host_ and would be destroyed before it. Resetting the host here
    // means that no presenter is left with a reference to a dead Seen.
    void TearDown() override { host_.reset(); }

    void setVbeMode() {
        SETVESAMODE(0x4101);
        GETMODEINFO(0x101);
        SETPARAMS(640, 480);
        CREATEVSEG();
    }

    ManualTimeSource* time_ = nullptr;
    emulated::EmulatedPc* pc_ = nullptr;
    std::unique_ptr<host::Host> host_;
    Seen seen_;
};

TEST_F(HostTest, ANewPresenterSeesThePictureAtOnceThenOneFramePerRetrace) {
    ASSERT_EQ(seen_.frames.size(), 1u);
    EXPECT_EQ(seen_.frames[0].kind, emulated::DisplayKind::Text);
    uint64_t before = pc_->clock().retraceCount();
    for (int i = 0; i < 3; ++i) pc_->waitForRetrace();
    ASSERT_EQ(seen_.frames.size(), 4u);
    // Frame 0 is the picture handed over on joining, so the three waits are frames 1 to 3,
    // numbered on from the count read before them.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(seen_.frames[i].retrace, before + i);
}

TEST_F(HostTest, AFrameShowsEverythingDoneBeforeTheRetraceTogether) {
    setVbeMode();
    pc_->waitForRetrace();
    size_t frames = seen_.frames.size();
    SETRGBREG(7, 63, 0, 0, 0);
    SETVIRTUAL(640, 960, 0);
    SCROLLTO(0, 100);
    uint8_t* video = qv_machine_video_memory(nullptr);
    video[100 * 640] = 7;
    pc_->waitForRetrace();
    ASSERT_EQ(seen_.frames.size(), frames + 1);
    const Snapshot& s = seen_.frames.back();
    EXPECT_EQ(s.indices[0], 7);
    // Palette registers hold 0 to 63, and the snapshot scales them to 0 to 255.
    EXPECT_EQ(s.palette[7], (emulated::Rgb{255, 0, 0}));
}

TEST_F(HostTest, AProgramThatNeverWaitsGetsTheRetraceAtItsNextCall) {
    setVbeMode();
    size_t frames = seen_.frames.size();
    // The retrace is now due, but the program has not waited for it.
    time_->advance(pc_->clock().framePeriodNs());
    SETCOL(9);
    BAR(0, 0, 9, 9);  // no wake-up yet: nothing is looked at
    EXPECT_EQ(seen_.frames.size(), frames);
    pc_->wake();      // what the host's ticker does every millisecond
    BAR(0, 0, 19, 19);
    ASSERT_EQ(seen_.frames.size(), frames + 1);
    // The picture is taken on entry, before this call draws.
    EXPECT_EQ(seen_.frames.back().indices[15], 0);
    // Column 5 lies in the first bar and column 15 only in the second, so 9 and 0 together place
    // the picture between the two calls.
    EXPECT_EQ(seen_.frames.back().indices[5], 9);
}

TEST_F(HostTest, AProgramThatPacesItselfIsShownAtItsWaits) {
    setVbeMode();
    pc_->waitForRetrace();
    size_t frames = seen_.frames.size();
    // Held up between two changes past the next retrace: no frame shows
    // the first change without the second.
    SETRGBREG(7, 63, 0, 0, 0);
    time_->advance(pc_->clock().framePeriodNs());
    pc_->wake();
    SETRGBREG(8, 0, 63, 0, 0);
    // Unlike in the test before, a wake-up and a call after a due retrace give no frame, because
    // this program has waited recently.
    EXPECT_EQ(seen_.frames.size(), frames);
    pc_->waitForRetrace();
    ASSERT_EQ(seen_.frames.size(), frames + 1);
    EXPECT_EQ(seen_.frames.back().palette[7], (emulated::Rgb{255, 0, 0}));
    EXPECT_EQ(seen_.frames.back().palette[8], (emulated::Rgb{0, 255, 0}));
    // Once it has not waited for more than two frames, it is shown wherever
    // it is.
    time_->advance(pc_->clock().framePeriodNs() * 3);
    pc_->wake();
    CLEAR();
    // One frame came from the wait and one from CLEAR, three frame periods after that wait and so
    // past the limit of two.
    EXPECT_EQ(seen_.frames.size(), frames + 2);
}

TEST_F(HostTest, AModeSetHandsOnTheLastPictureOfTheOldMode) {
    setVbeMode();
    SETCOL(3);
    BAR(0, 0, 639, 479);
    SETMODE(3);
    ASSERT_EQ(seen_.modeEnds.size(), 2u);  // 3 -> 101h, then 101h -> 3
    const Snapshot& last = seen_.modeEnds.back();
    EXPECT_EQ(last.kind, emulated::DisplayKind::Vbe);
    EXPECT_EQ(last.mode, 0x101);
    // The last pixel of the screen, index 307199, still has the bar's colour: the picture is taken
    // before the new mode replaces it.
    EXPECT_EQ(last.indices[640 * 480 - 1], 3);
}

TEST_F(HostTest, TheProgramsEndFinishesEveryPresenterOnce) {
    setVbeMode();
    EXPECT_THROW(pc_->endProgram(7), ProgramEnded);
    ASSERT_EQ(seen_.finishes.size(), 1u);
    EXPECT_EQ(seen_.finishes[0].mode, 0x101);
    // Neither a second finish nor a later retrace may reach the presenters again.
    host_->finish();
    pc_->waitForRetrace();
    EXPECT_EQ(seen_.finishes.size(), 1u);
}

TEST_F(HostTest, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
    seen_.close = true;
    // The close request is looked at in the next library call after a wake-up, so CLEAR is where
    // the exception comes out.
    pc_->wake();
    try {
        CLEAR();
        FAIL() << "the program went on";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(seen_.finishes.size(), 1u);
}

TEST_F(HostTest, WaitingForInputNeedsAPresenterThatDeliversIt) {
    // With no presenter to deliver a key, the call answers false instead of leaving the program to
    // wait for one. With input it waits for one retrace and answers true.
    EXPECT_FALSE(host_->waitForInput(*pc_));
    seen_.input = true;
    uint64_t before = pc_->clock().retraceCount();
    EXPECT_TRUE(host_->waitForInput(*pc_));
    EXPECT_EQ(pc_->clock().retraceCount(), before + 1);
}

// QUORVAN_SCALE through the settings reader: whole factors 1 to 16, anything
// else refused with one line and the default (0: fit the desktop) kept.
TEST(HostSettings, TheScaleTakesWholeFactorsFromOneToSixteen) {
    struct Case {
        const char* value;
        unsigned scale;
        bool refused;
    };
    const Case cases[] = {{"16", 16, false}, {"1", 1, false}, {"17", 0, true}, {"+3", 0, true}, {"0", 0, true}};
    const char* before = std::getenv("QUORVAN_SCALE");
    // Copied because setenv may invalidate the pointer from getenv; afterwards that pointer only
    // tells whether the variable was set.
    const std::string kept = before ? before : "";
    for (const Case& c : cases) {
        ::setenv("QUORVAN_SCALE", c.value, 1);
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        const host::HostSettings settings = host::hostSettingsFromEnvironment(errors);
        std::rewind(errors);
        std::string said;
        // fgetc returns an int so that EOF differs from every byte value; a char could confuse the
        // two.
        for (int ch; (ch = std::fgetc(errors)) != EOF;) said.push_back(static_cast<char>(ch));
        std::fclose(errors);
        EXPECT_EQ(settings.windowSettings.scale, c.scale) << c.value;
        if (c.refused) {
            EXPECT_EQ(said, std::string("QUORVAN: QUORVAN_SCALE=\"") + c.value +
                                "\" is not valid; it accepts a whole factor from 1 to 16. Using the default.\n");
        } else {
            EXPECT_EQ(said, "") << c.value;
        }
    }
    // Puts the environment back as it was, so later tests in this process see the caller's own
    // setting, or none.
    if (before) ::setenv("QUORVAN_SCALE", kept.c_str(), 1);
    else ::unsetenv("QUORVAN_SCALE");
}

}  // namespace
}  // namespace quorvan
