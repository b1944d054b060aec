// Manager is a stand-in for the configuration manager in the tests of ProfileCache: the source
// of modify events, with a count of the live ones so that a test can end with none left.
#pragma once

#include "quellon/runtime/OWeakObject.hpp"

#include <atomic>

class Manager : public usr::OWeakObject {
public:
    Manager() { live().fetch_add(1); }
    static std::atomic<int>& live() {
        static std::atomic<int> count{0};
        return count;
    }

protected:
    ~Manager() override { live().fetch_sub(1); }
};
