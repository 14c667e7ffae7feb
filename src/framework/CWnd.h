#pragma once

#include "Types.h"

// Something that receives window messages. Messages are delivered at once
// through the virtual window procedure, the way the items, views and the main
// frame talk to each other; the Qt layer translates its events into these.
class CWnd {
public:
    virtual ~CWnd() = default;

    // Delivers the message synchronously and returns the procedure's answer.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return WindowProc(message, wParam, lParam);
    }

protected:
    CWnd() = default;
    // Returns 0 for messages the window does not handle.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
};
