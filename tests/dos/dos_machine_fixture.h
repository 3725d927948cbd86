// A fresh emulated PC for each DOS-layer test, as a DOS program would find
// it at start: VBE 2.0, text mode 3, 8 MB, console echo off.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "quorvan/machine.h"

namespace quorvan::dostest {

class DosMachine : public ::testing::Test {
protected:
    void SetUp() override {
        QV_MACHINE_CONFIG config;
        qv_machine_default_config(&config);
        config.echo_console = 0;
        ASSERT_TRUE(qv_machine_restart(&config));
    }
};

// The characters of the first `columns` cells of text row `r`.
inline std::string row(int r, int columns) {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        uint8_t character = 0;
        qv_machine_text_cell(r, c, &character, nullptr);
        text += static_cast<char>(character);
    }
    return text;
}

}  // namespace quorvan::dostest
