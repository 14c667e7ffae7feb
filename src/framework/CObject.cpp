/*
 * Answers which class an object has, what it descends from and which class a stored name means.
 * Class records link to their base records, and the registry maps names to the same records.
 */
#include "CObject.h"

#include <map>
#include <string>

const CRuntimeClass CObject::classCObject{"CObject", CRuntimeClass::kNotStored, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Records are compared by address, not by name. A class counts as derived from itself, and a
    // null base gives false.
    for (const CRuntimeClass* current = this; current; current = current->m_pBaseClass) {
        if (current == base)
            return true;
    }
    return false;
}

namespace {
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry() {
    static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
    return registry;
}
} // namespace

void CClassRegistry::Register(const CRuntimeClass* runtimeClass) {
    // Only the pointer is stored, so the record must outlive the registry's use; a later class of
    // the same name replaces the earlier one.
    Registry()[runtimeClass->m_lpszClassName] = runtimeClass;
}

const CRuntimeClass* CClassRegistry::Find(std::string_view className) {
    auto& registry = Registry();
    auto found = registry.find(className);
    return found == registry.end() ? nullptr : found->second;
}
