// KeyPath is a key name given to a root or section key, converted once from the interface's
// UTF-16 into the profile's UTF-8 bytes and split into its parts (KeyName), which it shows as
// views of its own buffer: a name of up to InlineSize ASCII characters needs no allocation. A
// plain value made and owned by the key operation that reads the name; it has no lock.
#pragma once

#include "quellon/registry/KeyName.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/String.hpp"

#include <array>
#include <cstddef>
#include <string_view>

class KeyPath {
public:
    /// The key the name is given to, which decides what its first part names.
    enum class Start { root, section };

    /// Converts and splits name as KeyName::atRoot or KeyName::inSection would.
    KeyPath(const rtl::OUString& name, Start start);

    KeyPath(const KeyPath&) = delete;
    KeyPath& operator=(const KeyPath&) = delete;

    /// The parts, as views valid while this KeyPath lives.
    [[nodiscard]] const KeyName::Parts& parts() const { return parts_; }

    /// The longest name kept in the buffer inside the object.
    static constexpr std::size_t InlineSize = 192;

private:
    /// The UTF-8 bytes of name: in inline_ when short and ASCII, otherwise in converted_.
    [[nodiscard]] std::string_view convert(const rtl::OUString& name);

    std::array<char, InlineSize> inline_;
    String converted_;
    KeyName::Parts parts_;
};
