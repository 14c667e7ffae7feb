#pragma once

#include "CRect.h"
#include "Types.h"

#include <string>
#include <vector>

// The window of a reminder popup, as its logic (CReminderDlg) drives it: the
// texts of its controls, its two timers, its place on the screen and the
// state of its radio buttons and combo boxes. Control ids are the popup's
// (CReminderDlg::k...). The Qt layer implements it; tests implement it with a
// fake whose timers they tick themselves.
//
// The window tells the logic what happens to it by sending the popup
// WM_SHOWWINDOW (wParam 1: it is on the screen and the user can use it),
// WM_TIMER (wParam: timer id), WM_LBUTTONDOWN (a press on the popup's own
// surface), WM_COMMAND (wParam: the control id, or IDOK for Enter, IDCANCEL
// for Escape) and WM_CLOSE. Destroying the object destroys the window.
class IReminderWindow {
public:
    virtual ~IReminderWindow() = default;

    virtual void SetWindowText(const std::string& caption) = 0;
    // Static texts and button labels.
    virtual void SetDlgItemText(UINT id, const std::string& text) = 0;
    virtual void EnableControl(UINT id, bool enable) = 0;
    // Checks the radio button; its group mates are unchecked.
    virtual void CheckRadioButton(UINT id) = 0;
    // Replaces a combo box's list and selects `selected`.
    virtual void SetComboItems(UINT id, const std::vector<std::string>& texts, int selected) = 0;
    // The selected entry's index; -1 when none.
    [[nodiscard]] virtual int GetComboSelection(UINT id) = 0;

    // (Re)starts the timer: a WM_TIMER with `id` every `period` milliseconds,
    // the first one `period` milliseconds from now (0: as soon as the events
    // already waiting have run).
    virtual void SetTimer(UINT id, UINT period) = 0;
    virtual void KillTimer(UINT id) = 0;

    // The window's outer rectangle at its full size, in screen coordinates.
    [[nodiscard]] virtual CRect GetWindowRect() = 0;
    // The part of the screen windows may cover (without panels and docks).
    [[nodiscard]] virtual CRect GetWorkArea() = 0;
    virtual void MoveWindow(const CRect& rect) = 0;
    // Shows the window as soon as the user can use it: at once, or once a
    // modal dialog that would block it has gone. WM_SHOWWINDOW follows then,
    // possibly before Show returns.
    virtual void Show() = 0;
    // Whether the window holds the keyboard focus.
    [[nodiscard]] virtual bool HasFocus() = 0;

    // Sends the popup WM_CLOSE once the events already waiting have run.
    virtual void PostClose() = 0;
};
