/*
 * The build picks one of two bodies: with TOLVAR_SECRET_STORE the store is read, without it the
 * result is always empty.
 */
#include "SyncPassword.h"

#ifdef TOLVAR_SECRET_STORE
#include "CSecretStore.h"

std::optional<std::string> StoredSyncPassword(const std::string& url, const std::string& user,
                                              std::string& why) {
    CSecretResult result = CSecretStore().Read(url, user);
    if (result.Ok())
        return std::move(result.password);
    // Set on failure only, so callers should read it just after an empty result.
    why = CSecretStore::MessageFor(result) + " --password-stdin で渡すこともできます。";
    return std::nullopt;
}
#else
std::optional<std::string> StoredSyncPassword(const std::string&, const std::string&,
                                              std::string& why) {
    why = "パスワードが保管されていません。--password-stdin で渡してください。";
    return std::nullopt;
}
#endif
