/*
 * Turns the colour counts into weighted samples and, when there are more than wanted, into boxes
 * whose means are the starting entries for the refinement. The boxes are index ranges into the
 * sample vector, which medianCut reorders in place, so the means must be taken before anything
 * else moves the samples. Matching goes through planesOf and scanNearest both while choosing and
 * in meanMatchDistance. Two measures are kept apart: squaredDistance judges the refinement rounds,
 * distance serves the reported mean.
 */
#include "palette_chooser.h"

#include <algorithm>
#include <array>

#include "palette/nearest_scan.h"

namespace qvimage {

namespace {

using quorvan::PaletteEntry;

// The final sort in choosePalette repeats these weights as literals; both must change together.
constexpr std::array<unsigned, 3> kWeight = {3, 5, 2};  // red, green, blue, as the scan weighs them
// An upper bound: the loop ends sooner when a round brings no smaller error or moves no entry.
constexpr int kRounds = 24;

// One distinct DAC colour, in the order red, green, blue, and its number of pixels. n is above 0
// because choosePalette skips empty counts; the divisions by pixel totals rely on that.
struct Sample {
    std::array<uint8_t, 3> c;
    uint64_t n;
};

struct Box {
    // Half open: end is one past the last sample. Cutting a box sorts inside its own range, so the
    // ranges of the others stay valid.
    size_t begin, end;  // samples
    uint64_t pixels;
    double spread = 0;  // the squared error of the box's colours round their mean
    std::array<double, 3> spreadOf{};  // the same per component

    // The component along which the colours spread most.
    unsigned widestChannel() const {
        // On a tie the earlier component wins, red before green before blue.
        unsigned best = 0;
        for (unsigned ch = 1; ch < 3; ++ch) {
            if (spreadOf[ch] > spreadOf[best]) best = ch;
        }
        return best;
    }
    // A box of one sample cannot be cut; the explicit 0 keeps it out even if rounding left its
    // spread slightly above zero.
    double priority() const { return end - begin < 2 ? 0 : spread; }
};

// The range must not be empty, since the pixel total is a divisor below.
Box measure(const std::vector<Sample>& samples, size_t begin, size_t end) {
    Box b{begin, end, 0};
    std::array<double, 3> sum{}, squares{};
    for (size_t i = begin; i < end; ++i) {
        b.pixels += samples[i].n;
        for (unsigned ch = 0; ch < 3; ++ch) {
            sum[ch] += double(samples[i].n) * samples[i].c[ch];
            squares[ch] += double(samples[i].n) * samples[i].c[ch] * samples[i].c[ch];
        }
    }
    for (unsigned ch = 0; ch < 3; ++ch) {
        // Squared error round the mean without a second pass: sum of n c² less (sum of n c)² /
        // pixels. Level 10 once and level 20 three times give 1300 - 70² / 4 = 75, the same as
        // 7.5² + 3 x 2.5².
        b.spreadOf[ch] = squares[ch] - sum[ch] * sum[ch] / double(b.pixels);
        b.spread += b.spreadOf[ch];
    }
    return b;
}

// The mean of a set of colours, each weighed by its count, as the nearest
// DAC intensities.
class MeanOf {
public:
    void add(const std::array<uint8_t, 3>& c, uint64_t n) {
        for (unsigned ch = 0; ch < 3; ++ch) sum_[ch] += n * c[ch];
        total_ += n;
    }
    bool empty() const { return total_ == 0; }
    std::array<uint8_t, 3> mean() const {
        std::array<uint8_t, 3> m{};
        // Half the total is added to round to nearest: level 10 once and level 20 three times give
        // (70 + 2) / 4 = 18. The set must not be empty. The mean of intensities up to 63 stays
        // within 63.
        for (unsigned ch = 0; ch < 3; ++ch) m[ch] = static_cast<uint8_t>((sum_[ch] + total_ / 2) / total_);
        return m;
    }

private:
    std::array<uint64_t, 3> sum_{};
    uint64_t total_ = 0;
};

// Returns at most count boxes that together cover all samples without overlap. samples must not be
// empty, and its order changes.
std::vector<Box> medianCut(std::vector<Sample>& samples, unsigned count) {
    std::vector<Box> boxes{measure(samples, 0, samples.size())};
    while (boxes.size() < count) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.priority() < b.priority(); });
        if (widest->priority() == 0) break;  // every box holds one colour
        // A copy, because *widest is overwritten with the lower half while box.end is still needed
        // for the upper one.
        const Box box = *widest;
        const unsigned ch = box.widestChannel();
        std::sort(samples.begin() + static_cast<std::ptrdiff_t>(box.begin), samples.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [ch](const Sample& a, const Sample& b) { return a.c[ch] < b.c[ch]; });
        // The cut between two levels of that component that leaves the two
        // halves with the least squared error round their means.
        struct Sums {
            double n = 0;
            std::array<double, 3> c{}, c2{};
            void add(const Sample& s) {
                n += double(s.n);
                for (unsigned k = 0; k < 3; ++k) {
                    c[k] += double(s.n) * s.c[k];
                    c2[k] += double(s.n) * s.c[k] * s.c[k];
                }
            }
            // Divides by n, so each half needs a sample; the search loop ensures it by stopping
            // before the last one.
            double error() const {
                double e = 0;
                for (unsigned k = 0; k < 3; ++k) e += c2[k] - c[k] * c[k] / n;
                return e;
            }
        };
        // The upper half is found by subtracting the lower from this total, so trying a cut does
        // not mean summing the rest of the box again.
        Sums all;
        for (size_t i = box.begin; i < box.end; ++i) all.add(samples[i]);
        Sums below;
        size_t split = 0;
        double least = 0;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            below.add(samples[i]);
            // Samples of one level stay together. With levels 4, 4, 9 the first step is skipped
            // and the second gives split = begin + 2.
            if (samples[i].c[ch] == samples[i + 1].c[ch]) continue;
            Sums above = all;
            above.n -= below.n;
            for (unsigned k = 0; k < 3; ++k) {
                above.c[k] -= below.c[k];
                above.c2[k] -= below.c2[k];
            }
            const double e = below.error() + above.error();
            // 0 can stand for "no cut yet" because a real split is i + 1, at least 1.
            if (split == 0 || e < least) {
                least = e;
                split = i + 1;
            }
        }
        if (split == 0) break;  // no two levels to cut between: never with distinct colours
        *widest = measure(samples, box.begin, split);
        // widest must not be used after this, since push_back may move the boxes.
        boxes.push_back(measure(samples, split, box.end));
    }
    return boxes;
}

// The scan's candidates: the entries, and past them colours no DAC colour
// comes near, which the scan never picks.
quorvan::palette::CandidatePlanes planesOf(const std::vector<std::array<uint8_t, 3>>& centres) {
    quorvan::palette::CandidatePlanes planes;
    for (unsigned i = 0; i < 256; ++i) {
        // Positions are kept, so the index the scan returns is also the index into centres.
        const bool real = i < centres.size();
        planes.red[i] = real ? centres[i][0] : 255;
        planes.green[i] = real ? centres[i][1] : 255;
        planes.blue[i] = real ? centres[i][2] : 255;
    }
    return planes;
}

unsigned distance(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
    unsigned d = 0;
    // {10, 20, 30} against {12, 19, 30} gives 3 x 2 + 5 x 1 + 0 = 11.
    for (unsigned ch = 0; ch < 3; ++ch) d += kWeight[ch] * static_cast<unsigned>(a[ch] > b[ch] ? a[ch] - b[ch] : b[ch] - a[ch]);
    return d;
}

// In 8-bit components as the monitor shows them: the error a viewer sees.
uint64_t squaredDistance(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b) {
    uint64_t d = 0;
    for (unsigned ch = 0; ch < 3; ++ch) {
        // Widening makes the steps uneven: 31 becomes 125 and 32 becomes 130, so this one step
        // costs 25 where most cost 16.
        const int64_t e = int64_t((a[ch] << 2) | (a[ch] >> 4)) - int64_t((b[ch] << 2) | (b[ch] >> 4));
        d += uint64_t(e * e);
    }
    return d;
}

PaletteEntry entryOf(const std::array<uint8_t, 3>& c) { return {c[0], c[1], c[2]}; }

}  // namespace

std::vector<PaletteEntry> choosePalette(const ColourCounts& colours, unsigned count) {
    // The scan's index is kept in a uint8_t, which has room for 256 entries.
    count = std::clamp(count, 1u, 256u);
    std::vector<Sample> samples;
    const std::vector<uint64_t>& counts = colours.counts();
    for (size_t key = 0; key < counts.size(); ++key) {
        if (counts[key] == 0) continue;
        // Undoes ColourCounts::key: 4227 = 4096 + 128 + 3 is {1, 2, 3}. Red needs no mask, as the
        // key has 18 bits.
        samples.push_back({{uint8_t(key >> 12), uint8_t((key >> 6) & 63), uint8_t(key & 63)}, counts[key]});
    }
    std::vector<std::array<uint8_t, 3>> centres;
    // No averaging here, so the colours stay exact; an empty picture also takes this path and
    // yields an empty palette.
    if (samples.size() <= count) {
        for (const Sample& s : samples) centres.push_back(s.c);
    } else {
        for (const Box& box : medianCut(samples, count)) {
            MeanOf m;
            for (size_t i = box.begin; i < box.end; ++i) m.add(samples[i].c, samples[i].n);
            centres.push_back(m.mean());
        }
        // Refinement: nearest entry by the scan, then each entry to the
        // mean of its colours; an entry left without colours takes the
        // colour that is matched worst. The squared error as the monitor
        // shows it decides which round is best.
        uint64_t bestError = UINT64_MAX;
        std::vector<std::array<uint8_t, 3>> best = centres;
        for (int round = 0; round < kRounds; ++round) {
            const quorvan::palette::CandidatePlanes planes = planesOf(centres);
            std::vector<MeanOf> members(centres.size());
            uint64_t error = 0, worstCost = 0;
            size_t worst = 0;
            for (size_t i = 0; i < samples.size(); ++i) {
                const Sample& s = samples[i];
                // The scan assigns by its weighted distance but the cost below is the squared one,
                // and means are rounded, so a round can make the error larger. That is why the
                // best centres are kept and the loop stops at the first round without a gain.
                const uint8_t k = quorvan::palette::scanNearest(planes, entryOf(s.c), 1);
                members[k].add(s.c, s.n);
                const uint64_t cost = s.n * squaredDistance(s.c, centres[k]);
                error += cost;
                if (cost > worstCost) {
                    worstCost = cost;
                    worst = i;
                }
            }
            // The error belongs to the centres as they stood before this round moves them, so best
            // is saved here. Centres moved in the last round are never measured and are dropped.
            if (error < bestError) {
                bestError = error;
                best = centres;
            } else {
                break;
            }
            bool moved = false;
            for (size_t k = 0; k < centres.size(); ++k) {
                // Several empty entries take the same colour in one round; duplicates still
                // present in the best round are removed after the loop.
                const std::array<uint8_t, 3> next = members[k].empty() ? samples[worst].c : members[k].mean();
                moved = moved || next != centres[k];
                centres[k] = next;
            }
            if (!moved) break;
        }
        centres = best;
    }
    // Sorting first brings equal colours together for unique, which is how fewer than count can
    // come out. The stable sort then keeps this order among equal weights: {0, 3, 0} and {5, 0, 0}
    // both weigh 15 and stay in that order.
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    std::stable_sort(centres.begin(), centres.end(), [](const auto& a, const auto& b) {
        return 3 * a[0] + 5 * a[1] + 2 * a[2] < 3 * b[0] + 5 * b[1] + 2 * b[2];
    });
    std::vector<PaletteEntry> out;
    for (const auto& c : centres) out.push_back(entryOf(c));
    return out;
}

double meanMatchDistance(const ColourCounts& colours, const std::vector<PaletteEntry>& palette) {
    std::vector<std::array<uint8_t, 3>> centres;
    for (const PaletteEntry& e : palette) centres.push_back({e.red, e.green, e.blue});
    // 0 also stands for a palette that cannot be measured: an empty one, or one with more entries
    // than the scan's planes hold.
    if (centres.empty() || centres.size() > 256) return 0;
    const quorvan::palette::CandidatePlanes planes = planesOf(centres);
    const std::vector<uint64_t>& counts = colours.counts();
    uint64_t total = 0, pixels = 0;
    for (size_t key = 0; key < counts.size(); ++key) {
        if (counts[key] == 0) continue;
        const std::array<uint8_t, 3> c{uint8_t(key >> 12), uint8_t((key >> 6) & 63), uint8_t(key & 63)};
        const uint8_t k = quorvan::palette::scanNearest(planes, entryOf(c), 1);
        // Weighted by pixels: three pixels at distance 0 and one at 11 average 2.75.
        total += counts[key] * distance(c, centres[k]);
        pixels += counts[key];
    }
    return pixels ? double(total) / double(pixels) : 0;
}

}  // namespace qvimage
