#include "settings/Settings.hpp"

#include "settings/ChangeListener.hpp"
#include "settings/ComponentLibrary.hpp"
#include "settings/DirectoryListener.hpp"
#include "settings/FailureCause.hpp"

#include "runtime/ComponentNames.hpp"
#include "runtime/InvalidRegistryException.hpp"
#include "runtime/InvalidValueException.hpp"
#include "runtime/ProfileName.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/WeakReference.hpp"
#include "runtime/XCheckedFlush.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XModifyBroadcaster.hpp"
#include "runtime/XProfileWatch.hpp"
#include "runtime/XRegistryKey.hpp"
#include "runtime/XSimpleRegistry.hpp"
#include "runtime/XSingleServiceFactory.hpp"
#include "runtime/XWatchQueue.hpp"

#include <cerrno>
#include <iostream>
#include <utility>

namespace quellon {

namespace {

constexpr const char* configManagerImplementation = ComponentNames::configManagerImplementation;
constexpr const char* userConfigManagerImplementation =
    ComponentNames::specialConfigManagerImplementation;

/// The interface text of 8-bit text.
rtl::OUString wide(std::string_view text) {
    return StringToOUString(String(text));
}

/// The 8-bit text of an interface text.
std::string narrow(const rtl::OUString& text) {
    return OUStringToString(text).str();
}

/// The child of parent whose name is name (as the profile matches names), found by listing;
/// for names that hold '/', which no key path can reach.
XRegistryKeyRef findChild(const XRegistryKeyRef& parent, std::string_view name) {
    for (const XRegistryKeyRef& child : parent->openKeys()) {
        if (child.is() && ProfileName::same(narrow(child->getKeyName()), name)) {
            return child;
        }
    }
    return {};
}

/// A new instance of the implementation from the component's factory; raises Error when the
/// component has none. What the factory raises passes.
XInterfaceRef createManager(const ComponentLibrary& library, const char* implementation) {
    XInterfaceRef made;
    library.getSmartFactory(implementation, XMultiServiceFactoryRef(), made);
    const XSingleServiceFactoryRef factory(made, USR_QUERY);
    if (!factory.is()) {
        throw Error(library.path() + " offers no " + implementation, ENOTSUP, library.path());
    }
    return factory->createInstance();
}

/// Whether entry holds the text wanted.
bool holds(const XRegistryKeyRef& entry, const rtl::OUString& wanted) {
    try {
        return entry.is() && entry->getStringValue() == wanted;
    } catch (const InvalidValueException&) {
        return false;
    }
}

/// Writes "quellon: MESSAGE" to standard error.
void printFailure(const Error& error) {
    std::cerr << "quellon: " << error.what() << '\n';
}

} // namespace

/// What a Settings object holds: the component and the open manager's interfaces.
class Settings::State {
public:
    /// The state of manager, whose profile is open; raises Error when the manager lacks one of
    /// the interfaces the settings need.
    State(std::shared_ptr<const ComponentLibrary> library, const XInterfaceRef& manager);

    /// The entry's key, or empty when it does not exist.
    [[nodiscard]] XRegistryKeyRef openEntry(const Key& key) const;
    /// The key of the section called name, or empty when it does not exist.
    [[nodiscard]] XRegistryKeyRef openSection(std::string_view name) const;
    /// The entry's key for a write of text: made with text when missing, as far as key paths
    /// allow; raises Error for a new entry or section whose name holds '/'.
    [[nodiscard]] XRegistryKeyRef writableEntry(const Key& key, const std::string& text) const;
    /// The Error for a write to key that the profile refused.
    [[nodiscard]] Error refusal(const Key& key) const;

    const std::shared_ptr<const ComponentLibrary> library;
    const XInterfaceRef manager;
    const XSimpleRegistryRef registry;
    const XConfigManagerRef config;
    const XCheckedFlushRef checked;
    const XRegistryKeyRef root;
    const std::filesystem::path file;
    const bool readOnly;
    FailureHandler handler = printFailure;
};

Settings::State::State(std::shared_ptr<const ComponentLibrary> component,
                       const XInterfaceRef& instance)
    : library(std::move(component))
    , manager(instance)
    , registry(instance, USR_QUERY)
    , config(instance, USR_QUERY)
    , checked(instance, USR_QUERY)
    , root(registry.is() ? registry->getRootKey() : XRegistryKeyRef())
    , file(registry.is() ? narrow(registry->getURL()) : std::string())
    , readOnly(registry.is() && registry->isReadOnly()) {
    if (!root.is() || !config.is() || !checked.is()) {
        throw Error(library->path() + " gave no open configuration manager with a checked flush",
                    ENOTSUP, library->path());
    }
}

XRegistryKeyRef Settings::State::openEntry(const Key& key) const {
    if (key.plain()) {
        return root->openKey(wide(key.path()));
    }
    const XRegistryKeyRef section = openSection(key.section());
    if (!section.is()) {
        return {};
    }
    if (key.entry().find('/') == std::string_view::npos) {
        return section->openKey(wide(key.entry()));
    }
    return findChild(section, key.entry());
}

XRegistryKeyRef Settings::State::openSection(std::string_view name) const {
    if (name.find('/') == std::string_view::npos) {
        return name.empty() ? XRegistryKeyRef() : root->openKey(wide(name));
    }
    return findChild(root, name);
}

XRegistryKeyRef Settings::State::writableEntry(const Key& key, const std::string& text) const {
    const std::string value = text.empty() ? std::string() : "/" + text;
    if (key.plain()) {
        return root->createKey(wide(key.path() + value));
    }
    const bool plainSection = key.section().find('/') == std::string_view::npos;
    const XRegistryKeyRef section =
        plainSection ? root->createKey(wide(key.section())) : findChild(root, key.section());
    if (!section.is() && plainSection) {
        return {};
    }
    if (section.is() && key.entry().find('/') == std::string_view::npos) {
        return section->createKey(wide(std::string(key.entry()) + value));
    }
    const XRegistryKeyRef entry = section.is() ? findChild(section, key.entry()) : section;
    if (!entry.is()) {
        throw Error("cannot set " + key.path() + " in " + file.string() +
                        ": a new section or entry whose name holds '/' cannot be made",
                    ENOTSUP, file);
    }
    return entry;
}

Error Settings::State::refusal(const Key& key) const {
    const SaveResult recorded = checked->lastFailure();
    const int error = recorded.error != 0 ? recorded.error : EINVAL;
    return Error("cannot set " + key.path() + " in " + file.string() + ": " +
                     FailureCause::describe(error),
                 error, file);
}

Settings::Settings(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

Settings Settings::open(const std::filesystem::path& file, const Options& options) {
    std::shared_ptr<const ComponentLibrary> library = ComponentLibrary::locate(options.component());
    const XInterfaceRef manager = createManager(*library, configManagerImplementation);
    const XSimpleRegistryRef registry(manager, USR_QUERY);
    if (!registry.is()) {
        throw Error(library->path() + " gave no registry", ENOTSUP, library->path());
    }
    const std::string path = file.string();
    try {
        registry->open(wide(path), options.readOnly(), options.create());
    } catch (const InvalidRegistryException&) {
        const XCheckedFlushRef checked(manager, USR_QUERY);
        throw FailureCause::openFailure(path, options.create(), options.readOnly(),
                                        checked.is() ? checked->lastFailure() : SaveResult{});
    }
    return Settings(std::make_unique<State>(std::move(library), manager));
}

Settings Settings::user(const Options& options) {
    if (options.readOnly() || options.create()) {
        throw Error("the user's profile is opened for reading and writing, and never created",
                    EINVAL);
    }
    std::shared_ptr<const ComponentLibrary> library = ComponentLibrary::locate(options.component());
    XInterfaceRef manager;
    try {
        manager = createManager(*library, userConfigManagerImplementation);
    } catch (const InvalidRegistryException&) {
        throw FailureCause::userProfileFailure();
    }
    return Settings(std::make_unique<State>(std::move(library), manager));
}

Settings::Settings(Settings&& other) noexcept = default;

Settings& Settings::operator=(Settings&& other) noexcept {
    if (this != &other) {
        finish();
        state_ = std::move(other.state_);
    }
    return *this;
}

Settings::~Settings() {
    finish();
}

void Settings::finish() noexcept {
    if (!state_) {
        return;
    }
    // The watch ends first: a callback under way may still use the state.
    const XProfileWatchRef watcher(state_->manager, USR_QUERY);
    if (watcher.is()) {
        watcher->stopWatching();
    }
    try {
        const FlushResult result = flush();
        if (!result && state_->handler) {
            state_->handler(*result.error());
        }
    } catch (...) {
        // A destructor cannot pass it on; the handler's own failure has nowhere else to go.
    }
    state_.reset();
}

const std::filesystem::path& Settings::file() const {
    return state_->file;
}

bool Settings::readOnly() const {
    return state_->readOnly;
}

std::optional<std::string> Settings::text(const Key& key) const {
    const XRegistryKeyRef entry = state_->openEntry(key);
    if (!entry.is()) {
        return std::nullopt;
    }
    try {
        return narrow(entry->getStringValue());
    } catch (const InvalidValueException&) {
        // Removed by another thread between the lookup and the read.
        return std::nullopt;
    }
}

void Settings::setText(const Key& key, const std::string& text) {
    const State& state = *state_;
    if (state.readOnly) {
        throw Error("cannot set " + key.path() + " in " + state.file.string() +
                        ": opened read-only",
                    EBADF, state.file);
    }
    const XRegistryKeyRef entry = state.writableEntry(key, text);
    const rtl::OUString wanted = wide(text);
    if (entry.is() && !holds(entry, wanted)) {
        entry->setStringValue(wanted);
    }
    if (!holds(entry, wanted)) {
        throw state.refusal(key);
    }
}

std::vector<std::string> Settings::sections() const {
    std::vector<std::string> names;
    for (const rtl::OUString& name : state_->root->getKeyNames()) {
        names.push_back(narrow(name));
    }
    return names;
}

std::vector<Entry> Settings::entries(std::string_view section) const {
    const XRegistryKeyRef key = state_->openSection(section);
    std::vector<Entry> found;
    if (!key.is()) {
        return found;
    }
    for (const XRegistryKeyRef& entry : key->openKeys()) {
        try {
            if (entry.is()) {
                found.push_back(
                    Entry{narrow(entry->getKeyName()), narrow(entry->getStringValue())});
            }
        } catch (const InvalidValueException&) {
            // Removed by another thread after it was listed: nothing to show for it.
        }
    }
    return found;
}

Subscription Settings::onChange(std::string_view name, ChangeCallback callback) {
    const Reference<ChangeListener> listener = ChangeListener::create(std::move(callback));
    const rtl::OUString key = wide(name);
    state_->config->addPropertyChangeListener(key, listener);
    const usr::WeakReference<XConfigManager> manager(state_->config);
    return Subscription([listener, manager, key] {
        listener->deactivate();
        const XConfigManagerRef config = manager.get();
        if (config.is()) {
            config->removePropertyChangeListener(key, listener);
        }
    });
}

Subscription Settings::onDirectoryChange(std::function<void()> callback) {
    const XModifyBroadcasterRef broadcaster(state_->manager, USR_QUERY);
    if (!broadcaster.is()) {
        throw Error(state_->library->path() + " sends no directory changes", ENOTSUP,
                    state_->library->path());
    }
    const Reference<DirectoryListener> listener = DirectoryListener::create(std::move(callback));
    broadcaster->addModifyListener(listener);
    const usr::WeakReference<XModifyBroadcaster> manager(broadcaster);
    return Subscription([listener, manager] {
        listener->deactivate();
        const XModifyBroadcasterRef source = manager.get();
        if (source.is()) {
            source->removeModifyListener(listener);
        }
    });
}

void Settings::watch(Delivery delivery) {
    const XProfileWatchRef watcher(state_->manager, USR_QUERY);
    const XWatchQueueRef queue(state_->manager, USR_QUERY);
    if (!watcher.is() || (delivery == Delivery::queued && !queue.is())) {
        throw Error(state_->library->path() + " cannot watch " + state_->file.string(), ENOTSUP,
                    state_->file);
    }
    const bool started =
        delivery == Delivery::queued ? queue->startQueuedWatching() : watcher->startWatching();
    if (!started) {
        const SaveResult recorded = state_->checked->lastFailure();
        const int error = recorded.error != 0 ? recorded.error : EIO;
        throw Error("cannot watch " + state_->file.string() + ": " + FailureCause::describe(error),
                    error, state_->file);
    }
}

int Settings::pollDescriptor() const {
    const XWatchQueueRef queue(state_->manager, USR_QUERY);
    if (!queue.is()) {
        throw Error(state_->library->path() + " cannot queue changes", ENOTSUP, state_->file);
    }
    return queue->getPollDescriptor();
}

std::size_t Settings::dispatch() {
    // The callbacks may destroy this object: nothing of it is touched after the call.
    const XWatchQueueRef queue(state_->manager, USR_QUERY);
    return queue.is() ? queue->dispatch() : 0;
}

FlushResult Settings::flush() {
    const SaveResult result = state_->checked->flushChecked();
    if (result.saved) {
        return FlushResult();
    }
    return FlushResult(FailureCause::saveFailure(result, state_->file.string()));
}

void Settings::setFailureHandler(FailureHandler handler) {
    state_->handler = std::move(handler);
}

std::string Settings::resolve(std::string_view text) const {
    return narrow(state_->config->substituteVariables(wide(text)));
}

std::optional<std::filesystem::path> Settings::resolvedPath(const Key& key) const {
    const std::optional<std::string> stored = text(key);
    if (!stored) {
        return std::nullopt;
    }
    return std::filesystem::path(resolve(*stored));
}

} // namespace quellon
