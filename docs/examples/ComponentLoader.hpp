// ComponentLoader loads the component library at run time, as a host's runtime does, and makes
// service objects from its factories; the documentation's examples use it to start. Each example
// owns one on its stack and uses it on one thread; it holds no lock.
#pragma once

#include "quellon/component/ComponentEntry.hpp"
#include "quellon/runtime/Reference.hpp"

#include <string>

class ComponentLoader {
public:
    /// Loads the library at path and looks up its factory entry point; error() tells what failed.
    explicit ComponentLoader(const char* path);
    ComponentLoader(const ComponentLoader&) = delete;
    ComponentLoader& operator=(const ComponentLoader&) = delete;

    /// A new object of the implementation, or an empty reference when the library did not load
    /// or has no such implementation (error() then says why).
    [[nodiscard]] XInterfaceRef create(const char* implementationName);

    /// What went wrong last; empty while nothing did.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    exService_getSmartFactory_Function getFactory_ = nullptr;
    std::string error_;
};
