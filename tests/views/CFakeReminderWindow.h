#pragma once

#include "CReminderDlg.h"
#include "IReminderWindow.h"

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

// What a reminder popup did to its window, kept beyond the window's life.
struct CReminderWindowRecord {
    bool open = true;
    // Show was asked for; the window is usable once it is shown and not
    // held back.
    bool shown = false;
    bool heldBack = false;
    // While the window is held back: shows it, as the end of the modal
    // dialog would.
    std::function<void()> becomeUsable;
    bool hasFocus = false;
    int closesPosted = 0;
    std::string caption;
    std::vector<std::string> captions; // every caption, in order
    std::map<UINT, std::string> texts;
    std::map<UINT, bool> enabled;
    UINT checkedRadio = 0;
    std::map<UINT, std::vector<std::string>> comboItems;
    std::map<UINT, int> comboSelection;
    std::map<UINT, UINT> timers; // running timers and their periods
    CRect fullRect{0, 0, 300, 155};
    CRect workArea{0, 0, 1280, 1000};
    std::vector<CRect> moves;
};

// The reminder window for tests: records everything; the test ticks the
// timers and runs posted closes itself.
class CFakeReminderWindow final : public IReminderWindow {
public:
    CFakeReminderWindow(std::shared_ptr<CReminderWindowRecord> record, CReminderDlg& popup)
        : m_record(std::move(record)), m_popup(popup) {}
    ~CFakeReminderWindow() override {
        m_record->open = false;
        m_record->becomeUsable = nullptr;
        m_record->timers.clear();
    }

    void SetWindowText(const std::string& caption) override {
        m_record->caption = caption;
        m_record->captions.push_back(caption);
    }
    void SetDlgItemText(UINT id, const std::string& text) override { m_record->texts[id] = text; }
    void EnableControl(UINT id, bool enable) override { m_record->enabled[id] = enable; }
    void CheckRadioButton(UINT id) override { m_record->checkedRadio = id; }
    void SetComboItems(UINT id, const std::vector<std::string>& texts, int selected) override {
        m_record->comboItems[id] = texts;
        m_record->comboSelection[id] = selected;
    }
    int GetComboSelection(UINT id) override {
        const auto found = m_record->comboSelection.find(id);
        return found == m_record->comboSelection.end() ? -1 : found->second;
    }
    void SetTimer(UINT id, UINT period) override { m_record->timers[id] = period; }
    void KillTimer(UINT id) override { m_record->timers.erase(id); }
    CRect GetWindowRect() override { return m_record->fullRect; }
    CRect GetWorkArea() override { return m_record->workArea; }
    void MoveWindow(const CRect& rect) override { m_record->moves.push_back(rect); }
    void Show() override {
        m_record->shown = true;
        if (!m_record->heldBack) {
            m_popup.SendMessage(WM_SHOWWINDOW, 1);
            return;
        }
        m_record->becomeUsable = [this] {
            if (!m_record->heldBack)
                return;
            m_record->heldBack = false;
            m_popup.SendMessage(WM_SHOWWINDOW, 1);
        };
    }
    bool HasFocus() override { return m_record->hasFocus; }
    void PostClose() override { ++m_record->closesPosted; }

private:
    std::shared_ptr<CReminderWindowRecord> m_record;
    CReminderDlg& m_popup;
};
