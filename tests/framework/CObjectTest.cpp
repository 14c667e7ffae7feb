/*
 * Checks that classes can be found by name, created and asked what they derive from. IsKindOf
 * follows the base named in IMPLEMENT_SERIAL, which need not be the C++ base.
 */
#include "CObject.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
class CAnimal : public CObject {
    DECLARE_SERIAL(CAnimal)
};
class CDog : public CAnimal {
    DECLARE_SERIAL(CDog)
};
// Registered under CObject although its C++ base is CAnimal.
class CRobotDog : public CAnimal {
    DECLARE_SERIAL(CRobotDog)
};
IMPLEMENT_SERIAL(CAnimal, CObject, 1)
IMPLEMENT_SERIAL(CDog, CAnimal, 1)
IMPLEMENT_SERIAL(CRobotDog, CObject, 1)
} // namespace

TEST(ClassRegistryTest, FindsRegisteredClassesByExactName) {
    CClassRegistry::Register(RUNTIME_CLASS(CAnimal));
    CClassRegistry::Register(RUNTIME_CLASS(CDog));
    EXPECT_EQ(CClassRegistry::Find("CDog"), RUNTIME_CLASS(CDog));
    // Case matters in the lookup, and a miss gives null, so a caller has to test the result before
    // creating an object from it.
    EXPECT_EQ(CClassRegistry::Find("cdog"), nullptr);
    EXPECT_EQ(CClassRegistry::Find("CCat"), nullptr);
    std::unique_ptr<CObject> made(CClassRegistry::Find("CDog")->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CDog));
    EXPECT_EQ(RUNTIME_CLASS(CDog)->m_nSchema, 1);
}

TEST(ClassRegistryTest, IsKindOfFollowsTheRegisteredBase) {
    CDog dog;
    CRobotDog robot;
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(dog.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(CAnimal().IsKindOf(RUNTIME_CLASS(CDog)));
    // The walk goes from CRobotDog straight to CObject, its registered base, and so does not meet
    // CAnimal.
    EXPECT_FALSE(robot.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(robot.IsKindOf(RUNTIME_CLASS(CObject)));
}
