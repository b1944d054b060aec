// MemoryRegistryKey is one key of the host's in-memory registry, where the component library
// writes its registration entries: a tree of named keys without values, living as long as any of
// its keys. All keys of one tree share the tree's lock; a key object is owned by counted
// references.
//
// Names given to openKey, createKey, deleteKey and getResolvedName are paths relative to the key,
// parts separated by '/'; one leading '/' is allowed and means the same. A name with an empty
// part is refused. Key names (getKeyName, getKeyNames, getResolvedName) are full paths from the
// root, which is "/". The keys hold no values and no links: the value getters and setters raise
// InvalidValueException, createLink answers false.
#pragma once

#include "quellon/runtime/Implements.hpp"
#include "quellon/runtime/OWeakObject.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XServiceInfo.hpp"

#include <memory>

namespace qconfig {

class MemoryRegistryKey : public usr::Implements<usr::OWeakObject, XRegistryKey> {
public:
    /// The root key of a new, empty registry.
    [[nodiscard]] static XRegistryKeyRef createRegistry();
    /// The last part of a full key name: the key's own simple name.
    [[nodiscard]] static rtl::OUString lastPart(const rtl::OUString& fullName);

    [[nodiscard]] rtl::OUString getKeyName() override;
    [[nodiscard]] bool isReadOnly() override;
    /// False after closeKey, or once the key was deleted.
    [[nodiscard]] bool isValid() override;
    [[nodiscard]] RegistryKeyType getKeyType(const rtl::OUString& name) override;
    /// Always NOT_DEFINED: the keys hold no values.
    [[nodiscard]] RegistryValueType getValueType() override;
    [[nodiscard]] std::int32_t getLongValue() override;
    void setLongValue(std::int32_t value) override;
    [[nodiscard]] Sequence<std::int32_t> getLongListValue() override;
    void setLongListValue(const Sequence<std::int32_t>& value) override;
    [[nodiscard]] rtl::OUString getAsciiValue() override;
    void setAsciiValue(const rtl::OUString& value) override;
    [[nodiscard]] Sequence<rtl::OUString> getAsciiListValue() override;
    void setAsciiListValue(const Sequence<rtl::OUString>& value) override;
    [[nodiscard]] rtl::OUString getStringValue() override;
    void setStringValue(const rtl::OUString& value) override;
    [[nodiscard]] Sequence<rtl::OUString> getStringListValue() override;
    void setStringListValue(const Sequence<rtl::OUString>& value) override;
    [[nodiscard]] Sequence<std::int8_t> getBinaryValue() override;
    void setBinaryValue(const Sequence<std::int8_t>& value) override;
    /// The existing key at name, or an empty reference.
    [[nodiscard]] XRegistryKeyRef openKey(const rtl::OUString& name) override;
    /// The key at name, made with every missing level; empty for a malformed name.
    XRegistryKeyRef createKey(const rtl::OUString& name) override;
    void closeKey() override;
    /// Removes the key at name with everything below it; nothing when there is none.
    void deleteKey(const rtl::OUString& name) override;
    /// The subkeys in the order they were made.
    [[nodiscard]] Sequence<XRegistryKeyRef> openKeys() override;
    /// The full names of the subkeys in the order they were made.
    [[nodiscard]] Sequence<rtl::OUString> getKeyNames() override;
    bool createLink(const rtl::OUString& linkName, const rtl::OUString& linkTarget) override;
    void deleteLink(const rtl::OUString& linkName) override;
    [[nodiscard]] rtl::OUString getLinkTarget(const rtl::OUString& linkName) override;
    /// The full name of the key at name when it exists, else the empty string.
    [[nodiscard]] rtl::OUString getResolvedName(const rtl::OUString& name) override;

    struct Tree;
    struct Node;

private:
    template <class T, class... Arguments>
    friend Reference<T> usr::makeReference(Arguments&&... arguments);

    MemoryRegistryKey(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node);
    ~MemoryRegistryKey() override = default;

    /// The node this key stands for; raises InvalidRegistryException when the key is not valid.
    /// Called with the tree's lock held.
    [[nodiscard]] const std::shared_ptr<Node>& liveNode() const;
    /// A new key object for node of this tree.
    [[nodiscard]] XRegistryKeyRef keyFor(std::shared_ptr<Node> node) const;
    /// Raises InvalidValueException after the validity check: these keys hold no values.
    [[noreturn]] void refuseValue();

    const std::shared_ptr<Tree> tree_;
    std::shared_ptr<Node> node_;
};

} // namespace qconfig
