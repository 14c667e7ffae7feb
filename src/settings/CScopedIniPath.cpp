/*
 * Swaps in a settings path and hands back the one it replaced, so scopes nest.
 */
#include "CScopedIniPath.h"

#include "CIniFilePath.h"

#include <utility>

CScopedIniPath::CScopedIniPath(std::string path)
    : m_previous(CIniFilePath::SetIniPathForTesting(std::move(path))) {}

CScopedIniPath::~CScopedIniPath() {
    CIniFilePath::SetIniPathForTesting(std::move(m_previous));
}
