// A fresh emulated PC for each DOS-layer test, as a DOS program would find
// it at start: VBE 2.0, text mode 3, 8 MB, console echo off.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace quorvan::dostest
