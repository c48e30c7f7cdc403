// SPDX-License-Identifier: MIT
// Entry of the window tests: one QApplication for the test, on the platform
// that the test's environment names (offscreen under CTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <optional>

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests, at build time, needs no display.
    std::optional<QApplication> application;
    if (!GTEST_FLAG_GET(list_tests)) application.emplace(argc, argv);
    return RUN_ALL_TESTS();
}
