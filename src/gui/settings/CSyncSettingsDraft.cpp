/*
 * Holds an editable copy of the calendar settings next to a copy of what was last read or stored.
 * Refusal() checks the edits without changing anything; Store() runs it first, then brings the
 * secret store in line with the address and user name, and writes the settings file last.
 * Comparing the two copies tells Store() whether the account has changed, so that its password has
 * to move or go. The first refusal found ends the work and is returned.
 */
#include "CSyncSettingsDraft.h"

#include "CProfileFile.h"
#include "CSecretStore.h"
#include "CalDavClient.h"

#include <algorithm>
#include <cctype>

namespace {
using CRefusal = CSyncSettingsDraft::CRefusal;
using Field = CSyncSettingsDraft::Field;

std::string Lowercase(std::string text) {
    // std::tolower is undefined for negative values, which the bytes of UTF-8 text can be as plain
    // char; hence the unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The part between "//" and the path, where a user name and a password
// could be written into the address itself.
std::string Authority(const std::string& url) {
    const std::size_t start = url.find("//");
    if (start == std::string::npos)
        return {};
    // For "//me@host/cal" start is 0 and end is 9, which gives the 7 characters "me@host". An "@"
    // further on, in the path or the query, is left out and so does not count as a user name.
    const std::size_t end = url.find_first_of("/?#", start + 2);
    return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

std::optional<CRefusal> AddressRefusal(const std::string& url) {
    // Comes before the other checks because their messages repeat the address; this one leaves it
    // out, as it may contain a password.
    if (Authority(url).find('@') != std::string::npos)
        return CRefusal{Field::url,
                        "アドレスにユーザー名やパスワードを含めないでください。"
                        "設定ファイルに平文で残ってしまいます。ユーザー名とパスワードは"
                        "それぞれの欄に入力してください。"};
    if (!CCalDavClient::RefusalOf(url))
        return std::nullopt;
    if (Lowercase(url).rfind("http://", 0) == 0)
        return CRefusal{Field::url,
                        "このアドレスでは同期できません: http:// ではユーザー名とパスワードが"
                        "暗号化されずに送られます(資格情報が平文で流れます)。"
                        "https:// のアドレスを指定してください。\n" +
                            url};
    return CRefusal{Field::url,
                    "同期先のアドレスが正しくありません。https:// で始まるカレンダーまたは"
                    "サーバーのアドレスを指定してください。\n" +
                        url};
}

// The settings file keeps a value up to its width limit and no further.
std::optional<CRefusal> WidthRefusal(Field field, const char* label, const std::string& value) {
    if (CProfileFile::ValueWidth(value) <= CProfileFile::kMaxValueLength)
        return std::nullopt;
    return CRefusal{field, std::string(label) + "が長すぎます。設定ファイルに保存できるのは" +
                               std::to_string(CProfileFile::kMaxValueLength) + "バイトまでです。"};
}

CRefusal SecretRefusal(const CSecretResult& result) {
    return {Field::password, "パスワードを保存できませんでした。" + CSecretStore::MessageFor(result)};
}
} // namespace

// `values` is declared before m_stored and so is built first; in the other order m_stored would
// copy an object that does not exist yet.
CSyncSettingsDraft::CSyncSettingsDraft()
    : values(CIniCalendarSync().Read()), m_stored(values) {}

CSyncSettingsDraft::~CSyncSettingsDraft() {
    std::fill(password.begin(), password.end(), '\0');
}

std::optional<CRefusal> CSyncSettingsDraft::Refusal() const {
    if (values.url.empty()) {
        // Passwords are filed under address and user name, so one typed without an address has no
        // place to go.
        if (!password.empty())
            return CRefusal{Field::url, "パスワードを保存するには、サーバーのアドレスを入力してください。"};
        return std::nullopt;
    }
    if (std::optional<CRefusal> refusal = AddressRefusal(values.url))
        return refusal;
    if (std::optional<CRefusal> refusal = WidthRefusal(Field::url, "アドレス", values.url))
        return refusal;
    if (std::optional<CRefusal> refusal = WidthRefusal(Field::user, "ユーザー名", values.user))
        return refusal;
    return WidthRefusal(Field::folder, "フォルダ", values.folder);
}

std::optional<CRefusal> CSyncSettingsDraft::Store(std::chrono::milliseconds secretPatience) {
    if (std::optional<CRefusal> refusal = Refusal())
        return refusal;
    const CSecretStore secrets(secretPatience);
    // With A/u stored and A/v entered, the password is written under A/v, either the typed one or
    // the one read from A/u, and A/u is removed only after that. If the write fails, the old entry
    // and the settings file are still untouched.
    const bool pairChanged = values.url != m_stored.url || values.user != m_stored.user;
    bool forgetOld = pairChanged && !m_stored.url.empty();
    if (!password.empty()) {
        const CSecretResult written = secrets.Write(values.url, values.user, password);
        if (!written.Ok())
            return SecretRefusal(written);
    } else if (forgetOld && !values.url.empty()) {
        // The password follows the account to its new name. When it cannot
        // be read, it stays where it is and the next sync asks for it.
        const CSecretResult old = secrets.Read(m_stored.url, m_stored.user);
        if (old.Ok()) {
            const CSecretResult moved = secrets.Write(values.url, values.user, old.password);
            if (!moved.Ok())
                return SecretRefusal(moved);
        } else {
            forgetOld = false;
        }
    }
    // An emptied address forgets the account's password with it.
    if (forgetOld)
        (void)secrets.Remove(m_stored.url, m_stored.user);
    if (!CIniCalendarSync().Write(values))
        return CRefusal{Field::none, "同期の設定を設定ファイルに書き込めませんでした。"};
    // An empty password means "keep the stored one", so a second Store() does not write it again.
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
    // The next Store() compares with the pair just written.
    m_stored = values;
    return std::nullopt;
}
