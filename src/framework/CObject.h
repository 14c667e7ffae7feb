#pragma once

#include <string_view>

class CArchive;
class CObject;

// Run-time description of a class: its name, stored schema, factory and the
// base it was registered with. Loading a document creates objects by name
// through these records, and IsKindOf walks the base chain.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nSchema;                        // stored schema; kNotStored when never stored
    CObject* (*m_pfnCreateObject)();      // default factory; null for abstract classes
    const CRuntimeClass* m_pBaseClass;    // null only for CObject

    static constexpr int kNotStored = 0xFFFF;

    // Creates a new object with the default constructor; null when the class
    // has no factory. The caller owns the result.
    [[nodiscard]] CObject* CreateObject() const;
    [[nodiscard]] bool IsDerivedFrom(const CRuntimeClass* base) const;
};

// Root of every registered class.
class CObject {
public:
    virtual ~CObject() = default;
    [[nodiscard]] virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's record; CObject itself has none.
    virtual void Serialize(CArchive& archive);

    [[nodiscard]] bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The table of classes that may appear in a stored document. Classes are
// registered explicitly at start-up (see the model's RegisterStoredClasses):
// self-registering statics in a static library would be dropped by the linker.
class CClassRegistry {
public:
    static void Register(const CRuntimeClass* runtimeClass);
    // Exact, case-sensitive lookup; null when no class has that name.
    [[nodiscard]] static const CRuntimeClass* Find(std::string_view className);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                  \
public:                                                                              \
    static const CRuntimeClass class##class_name;                                    \
    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(class_name)                                                   \
    DECLARE_DYNAMIC(class_name)                                                      \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                               \
    const CRuntimeClass class_name::class##class_name{                               \
        #class_name, CRuntimeClass::kNotStored, nullptr, RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                        \
    CObject* class_name::CreateObject() { return new class_name; }                   \
    const CRuntimeClass class_name::class##class_name{                               \
        #class_name, schema, &class_name::CreateObject, RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }
