#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// A test with a fresh folder of its own.
class TempDirTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.valid()); }

    TempDir dir;
};
