/*
 * Keeps the registry as a tree of nodes linked from parent to child, with light key objects that
 * each point at one node and share the tree's mutex. Public methods that touch nodes take that
 * mutex first, then mostly go through liveNode, which rejects closed or deleted keys, and resolve
 * relative names with splitName and findChild. The helpers take no lock themselves, because the
 * mutex is not recursive. Deleting a key marks its nodes as removed, so key objects still pointing
 * at them turn invalid instead of dangling.
 */
#include "tools/qconfig/MemoryRegistryKey.hpp"

#include "quellon/runtime/InvalidRegistryException.hpp"
#include "quellon/runtime/InvalidValueException.hpp"

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace qconfig {

// Nodes hold their children but no pointer to the parent, so shared ownership forms no cycle. The
// stored full name makes up for the missing link upwards.
struct MemoryRegistryKey::Node {
    explicit Node(std::u16string fullName)
        : name(std::move(fullName)) {}

    /// The full name from the root ("/" for the root itself).
    const std::u16string name;
    // In creation order, because createKey appends; openKeys and getKeyNames pass this order on.
    std::vector<std::shared_ptr<Node>> children;
    /// Set when the key was deleted; its key objects are no longer valid.
    bool removed = false;
};

// Holds the lock alone. Nodes are kept alive by their parent's list and by the key objects
// pointing at them.
struct MemoryRegistryKey::Tree {
    std::mutex mutex;
};

namespace {

using Node = MemoryRegistryKey::Node;

/// The parts of a relative key name, or none when a part is empty; one leading '/' is skipped.
/// The parts point into name.
std::optional<std::vector<std::u16string_view>> splitName(std::u16string_view name) {
    if (!name.empty() && name.front() == u'/') {
        name.remove_prefix(1);
    }
    std::vector<std::u16string_view> parts;
    if (name.empty()) {
        return parts;
    }
    // "/a/b" gives a and b, while "a//b", "a/" and "//a" each reach an empty part and are refused.
    // "" and "/" have already returned an empty list, which callers must tell apart from a
    // refusal.
    while (true) {
        const std::size_t slash = name.find(u'/');
        const std::u16string_view part = name.substr(0, slash);
        if (part.empty()) {
            return std::nullopt;
        }
        parts.push_back(part);
        if (slash == std::u16string_view::npos) {
            return parts;
        }
        name.remove_prefix(slash + 1);
    }
}

/// The length of the full names' common start of every child of a key named parent: the
/// parent's name and the '/' after it (the root's own name is that '/').
std::size_t childPrefixLength(const std::u16string& parent) {
    return parent == u"/" ? 1 : parent.size() + 1;
}

/// The full name of the child called part of a key named parent.
std::u16string childName(const std::u16string& parent, std::u16string_view part) {
    std::u16string name;
    name.reserve(childPrefixLength(parent) + part.size());
    // The root's name is left out because it is itself the separator: part "x" gives "/x" below
    // the root and "/a/x" below "/a".
    if (parent != u"/") {
        name = parent;
    }
    name += u'/';
    name += part;
    return name;
}

/// The child of node called part, or null. Every child's full name begins with the same
/// prefix, so only what follows it is compared.
std::shared_ptr<Node> findChild(const Node& node, std::u16string_view part) {
    const std::size_t prefix = childPrefixLength(node.name);
    for (const auto& child : node.children) {
        // Below "/a" the prefix length is 3, so "/a/b" is compared as "b".
        if (std::u16string_view(child->name).substr(prefix) == part) {
            return child;
        }
    }
    return nullptr;
}

/// The node at the relative name below start, or null when it does not exist or the name is
/// malformed. An empty name is start itself.
std::shared_ptr<Node> findNode(const std::shared_ptr<Node>& start, const rtl::OUString& name) {
    const auto parts = splitName(name.view());
    if (!parts) {
        return nullptr;
    }
    std::shared_ptr<Node> node = start;
    for (const auto& part : *parts) {
        node = findChild(*node, part);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

/// Marks node and everything below it as removed.
void markRemoved(Node& node) {
    node.removed = true;
    // Key objects may point at any level below, and each checks only its own node's flag, so the
    // whole subtree has to be marked.
    for (const auto& child : node.children) {
        markRemoved(*child);
    }
}

} // namespace

MemoryRegistryKey::MemoryRegistryKey(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node)
    : tree_(std::move(tree))
    , node_(std::move(node)) {}

XRegistryKeyRef MemoryRegistryKey::createRegistry() {
    return usr::makeReference<MemoryRegistryKey>(std::make_shared<Tree>(),
                                                 std::make_shared<Node>(u"/"));
}

// "/a/b" gives "b", a name without a slash comes back whole, and the root's "/" gives the empty
// string.
rtl::OUString MemoryRegistryKey::lastPart(const rtl::OUString& fullName) {
    const std::size_t slash = fullName.view().rfind(u'/');
    return rtl::OUString(
        fullName.view().substr(slash == std::u16string_view::npos ? 0 : slash + 1));
}

const std::shared_ptr<Node>& MemoryRegistryKey::liveNode() const {
    // A null node means closeKey was called on this object; the removed flag means the key was
    // deleted, possibly through another object. The result refers to the member itself, so it may
    // be used only while the lock is held.
    if (!node_ || node_->removed) {
        throw InvalidRegistryException();
    }
    return node_;
}

XRegistryKeyRef MemoryRegistryKey::keyFor(std::shared_ptr<Node> node) const {
    // Each call makes a separate object, so closing one key leaves others on the same node open.
    return usr::makeReference<MemoryRegistryKey>(tree_, std::move(node));
}

void MemoryRegistryKey::refuseValue() {
    {
        std::lock_guard lock(tree_->mutex);
        // Checked first so that a closed or deleted key reports InvalidRegistryException rather
        // than the missing value.
        static_cast<void>(liveNode());
    }
    throw InvalidValueException();
}

rtl::OUString MemoryRegistryKey::getKeyName() {
    std::lock_guard lock(tree_->mutex);
    // Bypasses liveNode on purpose of its result: a deleted key still tells its name, and a closed
    // one gives the empty string.
    return node_ ? rtl::OUString(node_->name) : rtl::OUString();
}

bool MemoryRegistryKey::isReadOnly() {
    std::lock_guard lock(tree_->mutex);
    static_cast<void>(liveNode());
    return false;
}

bool MemoryRegistryKey::isValid() {
    std::lock_guard lock(tree_->mutex);
    return node_ && !node_->removed;
}

RegistryKeyType MemoryRegistryKey::getKeyType(const rtl::OUString&) {
    std::lock_guard lock(tree_->mutex);
    static_cast<void>(liveNode());
    return RegistryKeyType::KEY;
}

RegistryValueType MemoryRegistryKey::getValueType() {
    std::lock_guard lock(tree_->mutex);
    static_cast<void>(liveNode());
    return RegistryValueType::NOT_DEFINED;
}

// The value accessors from here to setBinaryValue all end in refuseValue, which never returns, so
// the getters need no return statement.
std::int32_t MemoryRegistryKey::getLongValue() {
    refuseValue();
}
void MemoryRegistryKey::setLongValue(std::int32_t) {
    refuseValue();
}
Sequence<std::int32_t> MemoryRegistryKey::getLongListValue() {
    refuseValue();
}
void MemoryRegistryKey::setLongListValue(const Sequence<std::int32_t>&) {
    refuseValue();
}
rtl::OUString MemoryRegistryKey::getAsciiValue() {
    refuseValue();
}
void MemoryRegistryKey::setAsciiValue(const rtl::OUString&) {
    refuseValue();
}
Sequence<rtl::OUString> MemoryRegistryKey::getAsciiListValue() {
    refuseValue();
}
void MemoryRegistryKey::setAsciiListValue(const Sequence<rtl::OUString>&) {
    refuseValue();
}
rtl::OUString MemoryRegistryKey::getStringValue() {
    refuseValue();
}
void MemoryRegistryKey::setStringValue(const rtl::OUString&) {
    refuseValue();
}
Sequence<rtl::OUString> MemoryRegistryKey::getStringListValue() {
    refuseValue();
}
void MemoryRegistryKey::setStringListValue(const Sequence<rtl::OUString>&) {
    refuseValue();
}
Sequence<std::int8_t> MemoryRegistryKey::getBinaryValue() {
    refuseValue();
}
void MemoryRegistryKey::setBinaryValue(const Sequence<std::int8_t>&) {
    refuseValue();
}

XRegistryKeyRef MemoryRegistryKey::openKey(const rtl::OUString& name) {
    std::lock_guard lock(tree_->mutex);
    std::shared_ptr<Node> node = findNode(liveNode(), name);
    return node ? keyFor(std::move(node)) : XRegistryKeyRef();
}

XRegistryKeyRef MemoryRegistryKey::createKey(const rtl::OUString& name) {
    std::lock_guard lock(tree_->mutex);
    std::shared_ptr<Node> node = liveNode();
    const auto parts = splitName(name.view());
    // An empty name is refused here, whereas openKey answers it with the key itself.
    if (!parts || parts->empty()) {
        return {};
    }
    for (const auto& part : *parts) {
        std::shared_ptr<Node> child = findChild(*node, part);
        // Only missing levels are made: createKey("a/b") with "a" present adds just "b", and
        // repeating it adds nothing. This keeps names unique among siblings, which findChild
        // relies on.
        if (!child) {
            child = std::make_shared<Node>(childName(node->name, part));
            node->children.push_back(child);
        }
        node = std::move(child);
    }
    return keyFor(std::move(node));
}

void MemoryRegistryKey::closeKey() {
    std::lock_guard lock(tree_->mutex);
    // Lets go of the node for this object only; the key stays in the tree, and a second call has
    // no effect.
    node_.reset();
}

void MemoryRegistryKey::deleteKey(const rtl::OUString& name) {
    std::lock_guard lock(tree_->mutex);
    std::shared_ptr<Node> parent = liveNode();
    const auto parts = splitName(name.view());
    if (!parts || parts->empty()) {
        return;
    }
    // Stops one part early to reach the parent: for "a/b/c" it walks a and b, and for "a" it does
    // not run. A missing level leaves parent null and ends the walk.
    for (std::size_t index = 0; parent && index + 1 < parts->size(); ++index) {
        parent = findChild(*parent, (*parts)[index]);
    }
    const std::shared_ptr<Node> target = parent ? findChild(*parent, parts->back()) : nullptr;
    if (!target) {
        return;
    }
    // Key objects can keep the node alive after it leaves the list, and the mark is what
    // invalidates them. Creating the same name again makes a new node, so old key objects stay
    // invalid.
    markRemoved(*target);
    std::erase(parent->children, target);
}

Sequence<XRegistryKeyRef> MemoryRegistryKey::openKeys() {
    std::lock_guard lock(tree_->mutex);
    // A reference into the live node, usable because the lock is held until the sequence is
    // complete.
    const auto& children = liveNode()->children;
    Sequence<XRegistryKeyRef> keys(children.size());
    for (std::size_t index = 0; index < children.size(); ++index) {
        keys[index] = keyFor(children[index]);
    }
    return keys;
}

Sequence<rtl::OUString> MemoryRegistryKey::getKeyNames() {
    std::lock_guard lock(tree_->mutex);
    const auto& children = liveNode()->children;
    Sequence<rtl::OUString> names(children.size());
    for (std::size_t index = 0; index < children.size(); ++index) {
        names[index] = rtl::OUString(children[index]->name);
    }
    return names;
}

// The link methods give fixed answers that do not depend on the tree, so they neither lock nor
// check validity.
bool MemoryRegistryKey::createLink(const rtl::OUString&, const rtl::OUString&) {
    return false;
}

void MemoryRegistryKey::deleteLink(const rtl::OUString&) {}

rtl::OUString MemoryRegistryKey::getLinkTarget(const rtl::OUString&) {
    return {};
}

rtl::OUString MemoryRegistryKey::getResolvedName(const rtl::OUString& name) {
    std::lock_guard lock(tree_->mutex);
    const std::shared_ptr<Node> node = findNode(liveNode(), name);
    // With no links to follow, resolving only completes the path: "b" asked of "/a" gives "/a/b".
    return node ? rtl::OUString(node->name) : rtl::OUString();
}

} // namespace qconfig
