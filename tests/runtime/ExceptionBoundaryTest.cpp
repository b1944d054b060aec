/*
 * Calls a function in a shared library opened with dlopen and checks that handlers in this binary
 * match the thrown exceptions by type. The fixture opens the library and looks up the function
 * before each test, then closes the library afterwards. An argument of 0 throws
 * InvalidRegistryException and 1 throws InvalidValueException.
 */
#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using ThrowFunction = void (*)(int);

/// The test library, loaded at run time by file name with local symbols, as a host loads a
/// component.
class ExceptionBoundaryTest : public testing::Test {
protected:
    void SetUp() override {
        library_ = dlopen(QUELLON_EXCEPTION_THROWER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        throwIt_ = reinterpret_cast<ThrowFunction>(dlsym(library_, "quellonTestThrow"));
        ASSERT_NE(throwIt_, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed dlopen, so the handle can be null
        // here.
        if (library_) {
            dlclose(library_);
        }
    }

    void* library_ = nullptr;
    ThrowFunction throwIt_ = nullptr;
};

TEST_F(ExceptionBoundaryTest, CaughtByItsOwnTypeWithItsMessage) {
    try {
        throwIt_(0);
        FAIL() << "nothing was thrown";
    } catch (const InvalidRegistryException& caught) {
        EXPECT_EQ(caught.Message, rtl::OUString::createFromAscii("thrown in the library"));
        EXPECT_FALSE(caught.Context.is());
    }
}

TEST_F(ExceptionBoundaryTest, CaughtAsTheBaseClassAndNotAsASibling) {
    EXPECT_THROW(throwIt_(1), Exception);
    bool caughtAsSibling = false;
    try {
        throwIt_(1);
    } catch (const InvalidRegistryException&) {
        // The sibling's handler stands first, so a wrong match would land here and set the flag.
        caughtAsSibling = true;
    } catch (const InvalidValueException&) {
    }
    EXPECT_FALSE(caughtAsSibling);
}

} // namespace
