/*
 * Saves the last picture of a run, or of each of its stages, as PNG files and ignores the frames
 * in between. openScreenshots picks the mode by the target's last character and tries the path
 * first, so a Screenshots object starts with either a file or a folder, never both. After that
 * modeEnding saves only with a folder, while finish saves in both modes.
 */
#include "present/screenshot_presenter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "present/pending_file.h"
#include "present/png_writer.h"

namespace quorvan::present {

namespace {

class Screenshots final : public Presenter {
public:
    // `folder` ends in '/' when every stage is kept; otherwise it is empty
    // and `file` names the one picture of the end.
    Screenshots(std::string file, std::string folder) : file_(std::move(file)), folder_(std::move(folder)) {}

    void frame(const emulated::Snapshot&) override {}
    bool wantsFrames() const override { return false; }

    void modeEnding(const emulated::Snapshot& last) override {
        if (!folder_.empty()) save(nextName(), last);
    }

    void finish(const emulated::Snapshot& last) override {
        if (finished_) return;
        // Set before saving, so a second call writes nothing even if the first save failed.
        finished_ = true;
        save(folder_.empty() ? file_ : nextName(), last);
    }

private:
    std::string nextName() {
        char name[32];
        // Counting up first makes the first name 0001.png; picture 10000 simply gets five digits.
        std::snprintf(name, sizeof name, "%04u.png", ++count_);
        return folder_ + name;
    }

    void save(const std::string& path, const emulated::Snapshot& picture) {
        // In folder mode the number is already used up by now, so an empty picture leaves a gap in
        // the numbering.
        if (picture.width == 0 || picture.height == 0) return;
        std::string error;
        if (!writeSnapshotPng(path, picture, error)) {
            std::fprintf(stderr, "QUORVAN: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
        }
    }

    const std::string file_;
    const std::string folder_;
    unsigned count_ = 0;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Presenter> openScreenshots(const std::string& target, std::string& error) {
    if (target.empty()) {
        error = "no file or folder is named";
        return nullptr;
    }
    struct stat info {};
    if (target.back() != '/') {
        if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            error = "it is a folder (end the name with / for a picture of every stage)";
            return nullptr;
        }
        if (!checkWritable(target, error)) return nullptr;
        return std::make_unique<Screenshots>(target, "");
    }
    // An existing folder is fine; EEXIST also covers a plain file of that name, which the stat
    // below rejects.
    if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "it is not a folder";
        return nullptr;
    }
    if (!checkWritable(target + "0001.png", error)) return nullptr;
    return std::make_unique<Screenshots>("", target);
}

}  // namespace quorvan::present
