// QUORVAN_HOLD: 1 keeps the window's last picture until its user dismisses
// it, 0 (the default) only after a fatal message; anything else gets one
// line and the default.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_settings.h"

namespace quorvan {
namespace {

TEST(HostSettings, HoldIsZeroOrOne) {
    struct Case {
        const char* value;  // null: not set
        bool hold;
        const char* said;
    };
    const Case cases[] = {
        {nullptr, false, ""},
        {"1", true, ""},
        {"0", false, ""},
        {"", false, ""},  // an empty value is no value
        {"yes", false, "QUORVAN: QUORVAN_HOLD=\"yes\" is not valid; it accepts 0 or 1. Using the default.\n"},
        {" 1", false, "QUORVAN: QUORVAN_HOLD=\" 1\" is not valid; it accepts 0 or 1. Using the default.\n"},
        {"2", false, "QUORVAN: QUORVAN_HOLD=\"2\" is not valid; it accepts 0 or 1. Using the default.\n"},
    };
    for (const Case& c : cases) {
        if (c.value) setenv("QUORVAN_HOLD", c.value, 1);
        else unsetenv("QUORVAN_HOLD");
        char* text = nullptr;
        size_t size = 0;
        std::FILE* errors = open_memstream(&text, &size);
        const host::HostSettings s = host::hostSettingsFromEnvironment(errors);
        std::fclose(errors);
        const std::string said(text, size);
        std::free(text);
        unsetenv("QUORVAN_HOLD");
        const std::string name = c.value ? c.value : "(not set)";
        EXPECT_EQ(s.hold, c.hold) << name;
        EXPECT_EQ(said, c.said) << name;
    }
}

}  // namespace
}  // namespace quorvan
