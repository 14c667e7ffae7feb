// A program with QtCore and the secret store only, as the command-line
// companion uses it: no QCoreApplication of its own. Reads, writes or
// removes the password of one pair and prints the status (and the password
// read) on one line:
//   secret_store_probe read|write|remove URL USER [PASSWORD]
#include "CSecretStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* NameOf(CSecretResult::Status status) {
    switch (status) {
    case CSecretResult::Status::ok:
        return "ok";
    case CSecretResult::Status::notFound:
        return "notFound";
    case CSecretResult::Status::unavailable:
        return "unavailable";
    case CSecretResult::Status::denied:
        return "denied";
    case CSecretResult::Status::timedOut:
        return "timedOut";
    case CSecretResult::Status::failed:
        break;
    }
    return "failed";
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const CSecretStore store;
    const std::string action = argv[1];
    CSecretResult result;
    if (action == "read")
        result = store.Read(argv[2], argv[3]);
    else if (action == "write" && argc > 4)
        result = store.Write(argv[2], argv[3], argv[4]);
    else if (action == "remove")
        result = store.Remove(argv[2], argv[3]);
    else
        return 2;
    std::printf("%s %s\n", NameOf(result.status), result.password.c_str());
    return 0;
}
