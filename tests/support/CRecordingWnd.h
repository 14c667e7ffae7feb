#pragma once

#include "CWnd.h"

#include <functional>
#include <vector>

// A window that records every message it receives, for tests of code that
// talks to views. An optional handler runs for each message (to take
// ownership of what a message hands over, for example).
class CRecordingWnd final : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    std::vector<Message> messages;
    std::function<LRESULT(const Message&)> handler;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        return handler ? handler(messages.back()) : 0;
    }
};
