// Entry point of every test program: tests never wait for a person (an
// unanswered prompt fails), and those that do not render use Qt's offscreen
// platform. Numbers are read and written in the C locale. The per-user
// folders (registry, runtime, data, config, log) point into a private
// temporary folder, so no test touches the developer's own.
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Weak, so a test program that needs its own entry point (one that re-runs
// itself as a second process, say) can define main itself.
__attribute__((weak)) int main(int argc, char** argv) {
    setenv("MALVORA_HEADLESS", "1", 1);
#ifndef MALVORA_TEST_RENDERS
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    std::setlocale(LC_NUMERIC, "C");
    testsupport::IsolatedUserFolders userFolders;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A prompt that nobody answered while headless fails the running test with
// its text (the platform layer calls this when it is defined).
extern "C" void MalvoraUnansweredPrompt(const char* text) { ADD_FAILURE() << text; }
