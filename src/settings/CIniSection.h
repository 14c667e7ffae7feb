#pragma once

#include "SettingsTypes.h"

#include <string>
#include <string_view>

// One section of the settings file, created on the stack where a few keys are
// needed. Nothing is cached: every call reads or writes the file at once.
//
// The section's "Enable" key switches it: unless it reads "Yes" (a missing key
// counts as "Yes"), the read and write operations do nothing, so a read leaves
// the incoming default in place. A read of a missing or empty key writes the
// default back (see ReadString and ReadInt). Failures of single reads and
// writes are not reported; every operation but IsEnable returns 1.
//
// Section names, keys and values are UTF-8 texts (see CProfileFile for the
// file's own encoding).
class CIniSection {
public:
    // A section object without a section name, for DeleteIniFile.
    CIniSection();
    virtual ~CIniSection();

    // 1 when the section's "Enable" key is missing or exactly "Yes", else 0.
    [[nodiscard]] int IsEnable() const;
    // Writes "Enable" as "Yes" for 1 and "No" for anything else, also while
    // the section is switched off.
    int SetEnable(int flag);

    // Primitives on any section; each first checks this object's own switch.
    // ReadString: a stored non-empty text (at most 259 bytes) replaces `value`;
    // when the text is empty, `value` stays and is written to the key.
    int ReadString(std::string_view section, std::string_view key, std::string& value);
    int WriteString(std::string_view section, std::string_view key, std::string_view value);
    // ReadInt: a stored number other than `value` replaces it; when the number
    // equals `value`, or the key is missing, empty or not a number, `value`
    // stays and is written back as plain decimal.
    int ReadInt(std::string_view section, std::string_view key, int& value);
    int WriteInt(std::string_view section, std::string_view key, int value);

    // The primitives on this object's section; they remember the key.
    int GetString(std::string_view key, std::string& value);
    int GetInt(std::string_view key, int& value);
    int SetString(std::string_view key, std::string_view value);
    int SetInt(std::string_view key, int value);

    // Colours are stored as "%08x". A read of a missing or empty key writes it
    // back empty; text that does not start with a hexadecimal digit leaves
    // `color` at its incoming default.
    int GetColor(std::string_view key, COLORREF& color);
    int SetColor(std::string_view key, COLORREF color);

    // Deletes the settings file (settings reset). When that fails, also when
    // there is no file, the user is told "INIファイルの削除に失敗しした".
    int DeleteIniFile();

    [[nodiscard]] const std::string& GetSectionName() const { return m_strSection; }
    [[nodiscard]] const std::string& GetLastKey() const { return m_strLastKey; }
    // The settings file this object works on (a file-system path).
    [[nodiscard]] const std::string& GetFilePath() const { return m_strFilePath; }
    // The flag given to SetEnable (1 until then); only the file's key counts.
    [[nodiscard]] int GetEnableFlag() const { return m_nEnable; }

protected:
    explicit CIniSection(std::string sectionName);
    void RememberKey(std::string_view key) { m_strLastKey = key; }

private:
    int m_nEnable = 1;
    std::string m_strSection;
    std::string m_strLastKey;
    std::string m_strFilePath;
};
