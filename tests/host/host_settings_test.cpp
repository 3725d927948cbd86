// The host's settings from the environment: what QUORVAN_SCALE accepts, and
// one line for what it does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_settings.h"

namespace quorvan {
namespace {

// The settings read with QUORVAN_SCALE set to `value`, and what they said.
host::HostSettings readScale(const char* value, std::string& said) {
    setenv("QUORVAN_SCALE", value, 1);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* errors = open_memstream(&text, &size);
    host::HostSettings settings = host::hostSettingsFromEnvironment(errors);
    std::fclose(errors);
    said.assign(text, size);
    std::free(text);
    unsetenv("QUORVAN_SCALE");
    return settings;
}

TEST(HostSettings, TheScaleIsAWholeFactorFromOneToSixteenInDigitsOnly) {
    struct Case {
        const char* value;
        unsigned scale;  // 0: refused
    };
    const Case cases[] = {{"1", 1},   {"16", 16},  {"3", 3},    {"017", 0}, {"17", 0},  {"0", 0},
                          {"+3", 0},  {"-3", 0},   {" 3", 0},   {"\t3", 0}, {"\v3", 0}, {"3 ", 0},
                          {"3x", 0},  {"x", 0},    {"99999999999999999999", 0}};
    for (const Case& c : cases) {
        std::string said;
        const host::HostSettings s = readScale(c.value, said);
        EXPECT_EQ(s.windowSettings.scale, c.scale) << '"' << c.value << '"';
        if (c.scale) {
            EXPECT_EQ(said, "") << '"' << c.value << '"';
        } else {
            EXPECT_EQ(said, std::string("QUORVAN: QUORVAN_SCALE=\"") + c.value +
                                "\" is not valid; it accepts a whole factor from 1 to 16. Using the default.\n");
        }
    }
}

}  // namespace
}  // namespace quorvan
