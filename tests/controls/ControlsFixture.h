// A top-level window that records the notifications its child controls send.
#pragma once

#include "platform/window.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

class RecordingParent : public Window {
public:
    using Message = std::tuple<UINT, WPARAM, LPARAM>;
    explicit RecordingParent(int width = 480, int height = 320) {
        EXPECT_TRUE(Create(nullptr, RECT{0, 0, width, height}, WS_OVERLAPPED));
    }
    std::vector<Message> messages;
    // Returns copies in order of arrival and removes nothing, so a second call for the same
    // message gives the same entries again.
    std::vector<Message> Take(UINT msg) {
        std::vector<Message> out;
        for (const auto& m : messages)
            if (std::get<0>(m) == msg) out.push_back(m);
        return out;
    }

protected:
    // Recorded messages are answered with 0 and go no further. Everything else reaches the base
    // window, which still needs it for creation and closing.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if ((msg >= 0xA710 && msg <= 0xA712) || msg == WM_COMMAND) {
            messages.emplace_back(msg, wParam, lParam);
            return 0;
        }
        return Window::WindowProc(msg, wParam, lParam);
    }
};
