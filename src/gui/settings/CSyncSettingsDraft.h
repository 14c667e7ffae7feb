#pragma once

#include "CIniCalendarSync.h"

#include <chrono>
#include <optional>
#include <string>

// What the settings dialog's "同期" page holds until OK: the calendar's
// settings as the user is editing them, and a password typed (empty: keep
// the stored one). It outlives the page, which is remade at every visit of
// its tab, and is stored as a whole or not at all.
class CSyncSettingsDraft final {
public:
    // The fields a refusal points at.
    enum class Field { none, url, user, password, folder };

    struct CRefusal {
        Field field = Field::none;
        std::string message; // the user's words, in Japanese
    };

    // Starts from what the settings file holds.
    CSyncSettingsDraft();
    ~CSyncSettingsDraft();
    CSyncSettingsDraft(const CSyncSettingsDraft&) = delete;
    CSyncSettingsDraft& operator=(const CSyncSettingsDraft&) = delete;

    CIniCalendarSync::CValues values;
    std::string password;

    // Why the values cannot be stored as they are; nothing when they can.
    [[nodiscard]] std::optional<CRefusal> Refusal() const;
    // Stores the values in the settings file and a typed password in the
    // secret store (under the address and user name as they are now; a
    // password kept under the pair the file held before moves with the
    // pair, and goes when the address is emptied). Nothing is stored when it
    // is refused or the password cannot be kept; the refusal says why. The
    // typed password is forgotten once stored.
    [[nodiscard]] std::optional<CRefusal> Store(
        std::chrono::milliseconds secretPatience = std::chrono::seconds(10));

private:
    CIniCalendarSync::CValues m_stored;
};
