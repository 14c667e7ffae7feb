#include "SyncPassword.h"

std::optional<std::string> StoredSyncPassword(const std::string&, const std::string&,
                                              std::string& why) {
    why = "パスワードが保管されていません。--password-stdin で渡してください。";
    return std::nullopt;
}
