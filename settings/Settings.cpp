/*
 * Gives applications a front to the configuration manager that a component library makes: it opens
 * a profile, reads and writes entries, subscribes callbacks and saves. The functions open and user
 * get the manager from a factory and wrap it in a State, which queries the required interfaces
 * once. The other methods work through that State, so apart from assignment and destruction a
 * moved-from object must not be used. Failures become Error, which open and setText throw and
 * flush returns. Destruction and move assignment go through finish, which stops the watch, flushes
 * and then drops the State.
 */
#include "settings/Settings.hpp"

#include "settings/ChangeListener.hpp"
#include "settings/ComponentLibrary.hpp"
#include "settings/DirectoryListener.hpp"
#include "settings/FailureCause.hpp"

#include "runtime/ComponentNames.hpp"
#include "runtime/InvalidRegistryException.hpp"
#include "runtime/TextConversion.hpp"
#include "runtime/WeakReference.hpp"
#include "runtime/XCheckedFlush.hpp"
#include "runtime/XConfigManager.hpp"
#include "runtime/XEntryText.hpp"
#include "runtime/XModifyBroadcaster.hpp"
#include "runtime/XProfileWatch.hpp"
#include "runtime/XSimpleRegistry.hpp"
#include "runtime/XSingleServiceFactory.hpp"
#include "runtime/XWatchQueue.hpp"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <utility>

namespace quellon {

namespace {

// Settings::open opens a file on an instance of this implementation; the one Settings::user makes
// must arrive with its profile already open.
constexpr const char* configManagerImplementation = ComponentNames::configManagerImplementation;
constexpr const char* userConfigManagerImplementation =
    ComponentNames::specialConfigManagerImplementation;

/// A new instance of the implementation from the component's factory; raises Error when the
/// component has none. What the factory raises passes.
XInterfaceRef createManager(const ComponentLibrary& library, const char* implementation) {
    // Starts empty, so a call that leaves it untouched ends in the Error below.
    XInterfaceRef made;
    library.getSmartFactory(implementation, XMultiServiceFactoryRef(), made);
    const XSingleServiceFactoryRef factory(made, USR_QUERY);
    if (!factory.is()) {
        throw Error(library.path() + " offers no " + implementation, ENOTSUP, library.path());
    }
    return factory->createInstance();
}

/// The subscription of listener to source: ending it stops the listener's deliveries and, while
/// source lives (it is held weakly), takes the listener off it with remove(source, listener).
template <class Source, class Listener, class Remove>
Subscription subscription(const Reference<Source>& source, const Reference<Listener>& listener,
                          Remove remove) {
    const usr::WeakReference<Source> weak(source);
    // The function holds the listener itself, because removal needs the same object that was
    // added. Deactivation comes first and does not need the source, so callbacks stop even when
    // the manager is gone.
    return Subscription([listener, weak, remove] {
        listener->deactivate();
        const Reference<Source> alive = weak.get();
        if (alive.is()) {
            remove(*alive, listener);
        }
    });
}

/// Calls visit(name) for every name of names, each of which ends with a NUL byte.
template <class Visit>
void forEachName(const String& names, Visit visit) {
    for (std::string_view rest = names.view(); !rest.empty();) {
        // When the last NUL is missing, find gives npos and min cuts at the end instead. For the
        // five characters a, NUL, b, c, NUL the first pass visits "a" and drops 2, the second
        // visits "bc" and drops 3, and the loop ends. The views point into names, so visit must
        // copy what it keeps.
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        visit(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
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

    /// Raises Error when a write of key would make a section or an entry whose name holds '/',
    /// which no key path of the registry could reach.
    void checkCreatable(const Key& key) const;
    /// The Error for a write to key that the profile refused with outcome.
    [[nodiscard]] Error refusal(const Key& key, const EntryOutcome& outcome) const;

    // Members are initialized in this order and destroyed in reverse. The registry must precede
    // file and readOnly, which are computed from it, and library goes last, after the references
    // to the manager it supplied.
    const std::shared_ptr<const ComponentLibrary> library;
    const XInterfaceRef manager;
    const XSimpleRegistryRef registry;
    const XConfigManagerRef config;
    const XCheckedFlushRef checked;
    const XEntryTextRef entries;
    // Taken from the registry's URL, so it is known for Settings::user too, which is given no
    // path.
    const std::filesystem::path file;
    const bool readOnly;
    // Called by finish alone: an explicit flush returns its failure to the caller instead.
    FailureHandler handler = printFailure;
};

Settings::State::State(std::shared_ptr<const ComponentLibrary> component,
                       const XInterfaceRef& instance)
    : library(std::move(component))
    , manager(instance)
    , registry(instance, USR_QUERY)
    , config(instance, USR_QUERY)
    , checked(instance, USR_QUERY)
    , entries(instance, USR_QUERY)
    , file(registry.is() ? OUStringToUtf8(registry->getURL()) : std::string())
    , readOnly(registry.is() && registry->isReadOnly()) {
    // Here library is the member; the parameter component has been moved from. The isValid test
    // means that the profile must be opened before a State is built.
    if (!registry.is() || !registry->isValid() || !config.is() || !checked.is() || !entries.is()) {
        throw Error(library->path() + " gave no open configuration manager with a checked flush",
                    ENOTSUP, library->path());
    }
}

void Settings::State::checkCreatable(const Key& key) const {
    if (key.plain()) {
        return;
    }
    String ignored;
    // Only new names are refused. With a section "a/b" present, a new entry "c" passes and a new
    // entry "c/d" does not; an existing "c/d" can still be overwritten. The entry is not looked up
    // when the section already fails.
    const bool sectionMissing =
        key.section().find('/') != std::string_view::npos && !entries->hasSection(key.section());
    const bool entryMissing = !sectionMissing && key.entry().find('/') != std::string_view::npos &&
                              !entries->readText(key.section(), key.entry(), ignored);
    if (sectionMissing || entryMissing) {
        throw Error("cannot set " + key.path() + " in " + file.string() +
                        ": a new section or entry whose name holds '/' cannot be made",
                    ENOTSUP, file);
    }
}

Error Settings::State::refusal(const Key& key, const EntryOutcome& outcome) const {
    return Error("cannot set " + key.path() + " in " + file.string() + ": " +
                     FailureCause::refusal(outcome, key.section(), key.entry()),
                 outcome.error, file);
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
        registry->open(Utf8ToOUString(path), options.readOnly(), options.create());
    } catch (const InvalidRegistryException&) {
        // The cause is asked of the same manager whose open failed. Without the checked flush
        // interface a default SaveResult takes its place. Exceptions of other types pass
        // untranslated.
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
    // There is no separate open call here: making the instance is the step that fails when the
    // user's profile cannot be opened.
    try {
        manager = createManager(*library, userConfigManagerImplementation);
    } catch (const InvalidRegistryException&) {
        throw FailureCause::userProfileFailure();
    }
    return Settings(std::make_unique<State>(std::move(library), manager));
}

// Leaves other without a State, so its destructor does nothing and the profile is flushed by one
// object only.
Settings::Settings(Settings&& other) noexcept = default;

Settings& Settings::operator=(Settings&& other) noexcept {
    // Without this test a self-assignment would finish and drop the very State it means to keep.
    // For another object, finish saves the old profile first and reports a failure to the old
    // handler.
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
    // The flush and the handler both need the State, so it is reset only afterwards. The try
    // covers the handler too, since an exception leaving a noexcept function ends the program.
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
    String text;
    // A missing entry gives nullopt, which differs from an entry with an empty value. Variables in
    // the text stay unsubstituted; resolve handles those.
    if (!state_->entries->readText(key.section(), key.entry(), text)) {
        return std::nullopt;
    }
    return std::move(text).str();
}

void Settings::setText(const Key& key, const std::string& text) {
    const State& state = *state_;
    if (state.readOnly) {
        throw Error("cannot set " + key.path() + " in " + state.file.string() +
                        ": opened read-only",
                    EBADF, state.file);
    }
    // Comes before the write, so a refused name changes nothing. A refusal by the profile itself
    // arrives as an outcome and is turned into an Error below.
    state.checkCreatable(key);
    const EntryOutcome outcome = state.entries->writeText(key.section(), key.entry(), text);
    if (!outcome.accepted()) {
        throw state.refusal(key, outcome);
    }
}

std::vector<std::string> Settings::sections() const {
    std::vector<std::string> names;
    forEachName(state_->entries->readSectionNames(),
                [&names](std::string_view name) { names.emplace_back(name); });
    return names;
}

std::vector<Entry> Settings::entries(std::string_view section) const {
    std::vector<Entry> found;
    forEachName(state_->entries->readEntryNames(section), [&](std::string_view name) {
        String value;
        // An entry removed by another thread after it was listed has nothing to show.
        if (state_->entries->readText(section, name, value)) {
            found.push_back(Entry{std::string(name), std::move(value).str()});
        }
    });
    return found;
}

Subscription Settings::onChange(std::string_view name, ChangeCallback callback) {
    const Reference<ChangeListener> listener = ChangeListener::create(std::move(callback));
    const rtl::OUString key = Utf8ToOUString(name);
    state_->config->addPropertyChangeListener(key, listener);
    // The listener must be removed under the key it was added with. The lambda copies the
    // converted key, because name is only a view and may be gone by then.
    return subscription(state_->config, listener, [key](XConfigManager& config, const auto& ended) {
        config.removePropertyChangeListener(key, ended);
    });
}

Subscription Settings::onDirectoryChange(std::function<void()> callback) {
    // The State does not require this interface, so a component without it still opens and fails
    // only here, before a listener is made.
    const XModifyBroadcasterRef broadcaster(state_->manager, USR_QUERY);
    if (!broadcaster.is()) {
        throw Error(state_->library->path() + " sends no directory changes", ENOTSUP,
                    state_->library->path());
    }
    const Reference<DirectoryListener> listener = DirectoryListener::create(std::move(callback));
    broadcaster->addModifyListener(listener);
    return subscription(broadcaster, listener, [](XModifyBroadcaster& source, const auto& ended) {
        source.removeModifyListener(ended);
    });
}

void Settings::watch(Delivery delivery) {
    const XProfileWatchRef watcher(state_->manager, USR_QUERY);
    const XWatchQueueRef queue(state_->manager, USR_QUERY);
    // Queued delivery needs both interfaces: the queue starts the watch, but finish stops it
    // through the watcher. Other delivery works without a queue.
    if (!watcher.is() || (delivery == Delivery::queued && !queue.is())) {
        throw Error(state_->library->path() + " cannot watch " + state_->file.string(), ENOTSUP,
                    state_->file);
    }
    const bool started =
        delivery == Delivery::queued ? queue->startQueuedWatching() : watcher->startWatching();
    if (!started) {
        const SaveResult recorded = state_->checked->lastFailure();
        // A failed start with no recorded code is reported as EIO, so the Error never carries 0; a
        // recorded EACCES stays EACCES.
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
    // The local reference keeps the queue alive should a callback destroy the State. Without a
    // queue nothing can be pending, so the answer is 0.
    return queue.is() ? queue->dispatch() : 0;
}

FlushResult Settings::flush() {
    const SaveResult result = state_->checked->flushChecked();
    if (result.saved) {
        return FlushResult();
    }
    // Handed back rather than thrown, so that finish can pass it to the handler.
    return FlushResult(FailureCause::saveFailure(result, state_->file.string()));
}

void Settings::setFailureHandler(FailureHandler handler) {
    // An empty handler silences finish, which tests it before calling.
    state_->handler = std::move(handler);
}

std::string Settings::resolve(std::string_view text) const {
    return OUStringToUtf8(state_->config->substituteVariables(Utf8ToOUString(text)));
}

std::optional<std::filesystem::path> Settings::resolvedPath(const Key& key) const {
    // The entry is read and substituted anew on each call, so a changed entry shows in the next
    // result.
    const std::optional<std::string> stored = text(key);
    if (!stored) {
        return std::nullopt;
    }
    return std::filesystem::path(resolve(*stored));
}

} // namespace quellon
