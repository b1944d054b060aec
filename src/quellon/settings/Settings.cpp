/*
 * Implements a layered settings profile: reads fall through the user's profile to the read-only
 * defaults, while writes go to the user's profile alone. The factories find the component library,
 * open the layers and hand them to one heap-allocated State, which the other methods work through.
 * The user's layer may be absent until a first write makes it, so methods test it for null.
 * Subscriptions pair a listener with the steps that undo its registrations. The reported flag
 * links writes, flush and finish, so that a save failure already answered is not told again at the
 * end.
 */
#include "quellon/settings/Settings.hpp"

#include "quellon/settings/ApplicationProfile.hpp"
#include "quellon/settings/ChangeListener.hpp"
#include "quellon/settings/DirectoryListener.hpp"
#include "quellon/settings/FailureCause.hpp"
#include "quellon/settings/NameList.hpp"
#include "quellon/settings/SettingsState.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/runtime/XRegistryKey.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <cerrno>
#include <iostream>
#include <unordered_set>
#include <utility>

namespace quellon {

namespace {

/// The names of the layers' lists in the order they are added, each once in whatever spelling
/// came first: the merged view of sections or of a section's entries.
struct MergedNames {
    std::vector<std::string> names;
    // Case-folded spellings of the names listed so far and of those skipped; a skipped name is
    // held here but never enters names.
    std::unordered_set<std::string> seen;

    /// Leaves name out of the view.
    void skip(std::string_view name) { seen.insert(CaseFold::lowered(name)); }
    /// Adds the names of a NUL-separated list not seen yet.
    void addAll(const String& list) {
        // The insertion succeeds only for a folded name not met before. With the lists "Window",
        // "Recent" and then "WINDOW", "Extra", names becomes Window, Recent, Extra: the later
        // spelling is dropped and the first position stays.
        NameList::forEach(list, [&](std::string_view name) {
            if (seen.insert(CaseFold::lowered(name)).second) {
                names.emplace_back(name);
            }
        });
    }
};

/// Writes "quellon: MESSAGE" to standard error.
void printFailure(const Error& error) {
    std::cerr << "quellon: " << error.what() << '\n';
}

/// What ends a subscription's registration on source: remove(source, listener), while source
/// lives (it is held weakly).
template <class Source, class Listener, class Remove>
std::function<void()> removal(const Reference<Source>& source, const Reference<Listener>& listener,
                              Remove remove) {
    // The closure owns the listener but not the source, so a Subscription kept longer than its
    // Settings does not hold the configuration manager, and with it the profile, open.
    const usr::WeakReference<Source> weak(source);
    return [listener, weak, remove] {
        // The strong reference taken here keeps the source from ending between the test and the
        // end of the remove call.
        const Reference<Source> alive = weak.get();
        if (alive.is()) {
            remove(*alive, listener);
        }
    };
}

/// The subscription that deactivates listener and then runs each of removals.
template <class Listener>
Subscription subscription(const Reference<Listener>& listener,
                          std::shared_ptr<std::vector<std::function<void()>>> removals) {
    // Deactivation comes first, so the listener is already off while the registrations are being
    // undone. It also matters alone: removals has no step for a user's profile that is made after
    // the subscription.
    return Subscription([listener, removals] {
        listener->deactivate();
        for (const std::function<void()>& remove : *removals) {
            remove();
        }
    });
}

/// The defaults profiles that options names, opened read-only.
std::vector<std::unique_ptr<ProfileLayer>>
namedDefaults(const std::shared_ptr<const ComponentLibrary>& library, const Options& options) {
    std::vector<std::unique_ptr<ProfileLayer>> layers;
    for (const std::filesystem::path& file : options.defaults()) {
        // Opened read-only and without creation. An Error from open is passed on, so a file the
        // caller named explicitly must be readable, unlike the system's files in
        // applicationDefaults.
        layers.push_back(ProfileLayer::open(library, file, true, false));
    }
    return layers;
}

/// The system's defaults profiles of the application name that can be read, then those that
/// options names.
std::vector<std::unique_ptr<ProfileLayer>>
applicationDefaults(const std::shared_ptr<const ComponentLibrary>& library, std::string_view name,
                    const Options& options) {
    std::vector<std::unique_ptr<ProfileLayer>> layers;
    // The order of defaultFiles is kept, because a layer's position is its rank: the earlier one
    // answers first.
    for (const std::filesystem::path& file : ApplicationProfile::defaultFiles(name)) {
        // The try stands inside the loop, so one unusable file costs only its own layer and the
        // remaining files are still opened.
        try {
            layers.push_back(ProfileLayer::open(library, file, true, false));
        } catch (const Error&) {
            // A system file that is missing, unreadable, no regular file or too large holds no
            // defaults for this user; the application runs on the others.
        }
    }
    // Appended after the system's files and therefore ranked below them. The pointers are moved
    // because a unique_ptr cannot be copied.
    for (std::unique_ptr<ProfileLayer>& layer : namedDefaults(library, options)) {
        layers.push_back(std::move(layer));
    }
    return layers;
}

/// The user's profile at file: open, made now (create), or still to be made (empty) when it is
/// missing.
std::unique_ptr<ProfileLayer>
applicationUser(const std::shared_ptr<const ComponentLibrary>& library,
                const std::filesystem::path& file, const Options& options) {
    // Read-only wins over create: with both set, no file is made. Creation is done here, which is
    // why the open below passes false for its own create argument.
    if (options.create() && !options.readOnly()) {
        ApplicationProfile::makeUserFile(file);
    }
    try {
        return ProfileLayer::open(library, file, options.readOnly(), false);
    } catch (const Error& error) {
        // Only a missing file counts as a profile still to be made. A permission failure, for
        // example, must be thrown on, or an existing profile would pass for an empty one.
        if (error.code() != std::errc::no_such_file_or_directory) {
            throw;
        }
        return nullptr;
    }
}

} // namespace

Settings::Settings(std::unique_ptr<State> state)
    : state_(std::move(state)) {
    // The factories all build through this constructor, so each new object reports a failed last
    // save until setFailureHandler replaces the handler.
    state_->handler = printFailure;
}

Settings Settings::open(const std::filesystem::path& file, const Options& options) {
    std::shared_ptr<const ComponentLibrary> library = ComponentLibrary::locate(options.component());
    // The user's profile is opened before the defaults, so when both would fail the caller hears
    // of the user's file.
    std::unique_ptr<ProfileLayer> user =
        ProfileLayer::open(library, file, options.readOnly(), options.create());
    std::vector<std::unique_ptr<ProfileLayer>> defaults = namedDefaults(library, options);
    return Settings(std::make_unique<State>(std::move(library), std::move(user), file,
                                            options.readOnly(), std::move(defaults)));
}

Settings Settings::forApplication(std::string_view name, const Options& options) {
    const std::filesystem::path file = ApplicationProfile::userFile(name);
    std::shared_ptr<const ComponentLibrary> library = ComponentLibrary::locate(options.component());
    // May be null when the file does not exist yet. State gets the path separately for that
    // reason, so messages and file() can name the profile before it is made.
    std::unique_ptr<ProfileLayer> user = applicationUser(library, file, options);
    std::vector<std::unique_ptr<ProfileLayer>> defaults =
        applicationDefaults(library, name, options);
    return Settings(std::make_unique<State>(std::move(library), std::move(user), file,
                                            options.readOnly(), std::move(defaults)));
}

Settings Settings::user(const Options& options) {
    // openUser takes neither option, so they are refused here instead of being silently ignored.
    if (options.readOnly() || options.create()) {
        throw Error("the user's profile is opened for reading and writing, and never created",
                    EINVAL);
    }
    std::shared_ptr<const ComponentLibrary> library = ComponentLibrary::locate(options.component());
    std::unique_ptr<ProfileLayer> user = ProfileLayer::openUser(library);
    // Defaults named in options are layered beneath the user's own profile too.
    std::vector<std::unique_ptr<ProfileLayer>> defaults = namedDefaults(library, options);
    return Settings(std::make_unique<State>(std::move(library), std::move(user),
                                            std::filesystem::path(), false, std::move(defaults)));
}

// Leaves other with a null state_. finish() tests for that, but the accessors and operations
// dereference state_ unchecked, so a moved-from object may only be assigned to or destroyed.
Settings::Settings(Settings&& other) noexcept = default;

Settings& Settings::operator=(Settings&& other) noexcept {
    // Without this test a self-assignment would have finish() save and release the very state that
    // is about to be kept.
    if (this != &other) {
        // The old profile is saved while its own handler is still in place; afterwards state_
        // belongs to the other profile.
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
    try {
        // Callbacks are stopped before the save, and the state is released last, so no callback
        // runs against a state being torn down.
        state_->deactivate();
        const ProfileLayer* user = state_->user();
        const SaveResult result = user != nullptr ? user->checked->flushChecked() : SaveResult{};
        // A failure is told once per change. If flush() fails, reported is true and a second
        // failure here stays silent; if a set follows that flush, reported is false again and the
        // handler is called. An empty handler drops the failure.
        if (!result.saved && !state_->reported && state_->handler) {
            state_->handler(FailureCause::saveFailure(result, state_->file.string()));
        }
    } catch (...) {
        // A destructor cannot pass it on; the handler's own failure has nowhere else to go.
    }
    // Stands after the try block so that the state is released even when the handler throws.
    state_.reset();
}

const std::filesystem::path& Settings::file() const {
    return state_->file;
}

std::vector<std::filesystem::path> Settings::layers() const {
    // The user's path takes index 0 even when that profile is not open, so defaults()[i] is always
    // layer i + 1: with two defaults the numbers are 0, 1 and 2.
    std::vector<std::filesystem::path> files{state_->file};
    for (const std::unique_ptr<ProfileLayer>& layer : state_->defaults()) {
        files.push_back(layer->file);
    }
    return files;
}

bool Settings::readOnly() const {
    return state_->readOnly;
}

std::optional<std::string> Settings::text(const Key& key, std::size_t& layer) const {
    return state_->text(key, layer);
}

void Settings::setText(const Key& key, const std::string& text) {
    State& state = *state_;
    const std::string failure = "cannot set " + key.path() + " in " + state.file.string() + ": ";
    if (state.readOnly) {
        throw Error(failure + "opened read-only", EBADF, state.file);
    }
    // The number from lockedBy indexes defaults() directly, without the offset of one that
    // layers() has for the user's profile.
    if (const std::optional<std::size_t> layer = state.lockedBy(key)) {
        const std::filesystem::path& locker = state.defaults()[*layer]->file;
        throw Error(failure + "locked by " + locker.string(), EPERM, locker);
    }
    // madeUser() may create the profile, so it comes after the read-only and lock checks: a write
    // refused by those leaves no new file behind.
    const ProfileLayer& user = state.madeUser();
    if (!key.plain()) {
        // A name with '/' can be written only where it already exists. Section "a/b" missing:
        // refused. Section "a/b" present with a new entry "x": passes. Section "Window" with a new
        // entry "x/y": refused through entryMissing, whether or not Window exists.
        const bool sectionMissing = key.section().find('/') != std::string_view::npos &&
                                    !user.entries->hasSection(key.section());
        const bool entryMissing = !sectionMissing &&
                                  key.entry().find('/') != std::string_view::npos &&
                                  !user.has(key.section(), key.entry());
        if (sectionMissing || entryMissing) {
            throw Error(failure + "a new section or entry whose name holds '/' cannot be made",
                        ENOTSUP, state.file);
        }
    }
    const EntryOutcome outcome = user.entries->writeText(key.section(), key.entry(), text);
    if (!outcome.accepted()) {
        throw Error(failure + FailureCause::refusal(outcome, key.section(), key.entry(), text),
                    outcome.error, state.file);
    }
    // An accepted write is a new unsaved change, so a later failure to save it must be reported
    // even if flush() answered an earlier one.
    state.reported = false;
}

void Settings::remove(const Key& key) {
    State& state = *state_;
    if (state.readOnly) {
        throw Error("cannot remove " + key.path() + " in " + state.file.string() +
                        ": opened read-only",
                    EBADF, state.file);
    }
    // Uses user() and not madeUser(), so a removal never creates a profile. Locks are not
    // consulted either: the user's copy of a locked entry can be removed.
    const ProfileLayer* user = state.user();
    if (user == nullptr) {
        return;
    }
    const EntryOutcome outcome = user->entries->removeText(key.section(), key.entry());
    if (!outcome.accepted()) {
        throw Error("cannot remove " + key.path() + " in " + state.file.string() + ": " +
                        FailureCause::describe(outcome.error),
                    outcome.error, state.file);
    }
    state.reported = false;
}

void Settings::removeSection(std::string_view name) {
    State& state = *state_;
    const std::string failure =
        "cannot remove section '" + std::string(name) + "' in " + state.file.string() + ": ";
    if (state.readOnly) {
        throw Error(failure + "opened read-only", EBADF, state.file);
    }
    // deleteKey below takes the name as a key path, in which '/' separates levels, so such a name
    // would address a different key.
    if (name.find('/') != std::string_view::npos) {
        throw Error(failure + "a section whose name holds '/' has no key path", ENOTSUP,
                    state.file);
    }
    const ProfileLayer* user = state.user();
    if (user == nullptr || !user->entries->hasSection(name)) {
        return;
    }
    // Each entry goes first, so that a refusal is told with its cause, then the header.
    NameList::forEach(user->entries->readEntryNames(name), [&](std::string_view entry) {
        // Names come from a list read before the first removal, so removing entries does not
        // disturb the walk. A refusal part way stops it: entries already removed stay removed and
        // the header remains.
        const EntryOutcome outcome = user->entries->removeText(name, entry);
        if (!outcome.accepted()) {
            throw Error(failure + FailureCause::describe(outcome.error), outcome.error, state.file);
        }
    });
    user->registry->getRootKey()->deleteKey(Utf8ToOUString(name));
    state.reported = false;
}

bool Settings::contains(const Key& key) const {
    std::size_t ignored = 0;
    return state_->text(key, ignored).has_value();
}

bool Settings::hasSection(std::string_view name) const {
    const ProfileLayer* user = state_->user();
    if (user != nullptr && user->entries->hasSection(name)) {
        return true;
    }
    // Tested after the user's profile, so a section of this name in the user's own file still
    // counts; only the defaults' copies are hidden. Trimming and folding make " $locked " match as
    // well.
    if (CaseFold::equal(ProfileName::trim(name), DefaultLocks::section)) {
        return false;
    }
    for (const std::unique_ptr<ProfileLayer>& layer : state_->defaults()) {
        if (layer->entries->hasSection(name)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Settings::sections() const {
    MergedNames merged;
    // The user's names must be added before the skip below. In the opposite order a section in the
    // user's file that bears the locks' name would vanish from the list.
    if (const ProfileLayer* user = state_->user()) {
        merged.addAll(user->entries->readSectionNames());
    }
    // The defaults' locks are no section of the merged view.
    merged.skip(DefaultLocks::section);
    for (const std::unique_ptr<ProfileLayer>& layer : state_->defaults()) {
        merged.addAll(layer->entries->readSectionNames());
    }
    // The move is spelled out because returning a member of a local object would otherwise copy
    // the vector.
    return std::move(merged.names);
}

std::vector<Entry> Settings::entries(std::string_view section) const {
    MergedNames merged;
    if (const ProfileLayer* user = state_->user()) {
        merged.addAll(user->entries->readEntryNames(section));
    }
    if (!CaseFold::equal(ProfileName::trim(section), DefaultLocks::section)) {
        for (const std::unique_ptr<ProfileLayer>& layer : state_->defaults()) {
            merged.addAll(layer->entries->readEntryNames(section));
        }
    }
    std::vector<Entry> found;
    // The lists give only names and order; each text is looked up again through all layers. A
    // locked entry thus keeps its place from the user's list but shows the defaults' text.
    for (std::string& name : merged.names) {
        std::size_t ignored = 0;
        // An entry removed by another thread after it was listed has nothing to show.
        if (std::optional<std::string> value = state_->text(Key(section, name), ignored)) {
            found.push_back(Entry{std::move(name), std::move(*value)});
        }
    }
    return found;
}

Subscription Settings::onChange(std::string_view name, ChangeCallback callback) {
    const Reference<ChangeListener> listener = ChangeListener::create(std::move(callback));
    const rtl::OUString key = Utf8ToOUString(name);
    const auto remove = [key](XConfigManager& config, const auto& ended) {
        config.removePropertyChangeListener(key, ended);
    };
    auto removals = std::make_shared<std::vector<std::function<void()>>>();
    // The forwarders capture the State and not this Settings: moving the Settings passes the
    // pointer on, while the State stays at its address.
    State& state = *state_;
    for (std::size_t i = 0; i < state.defaults().size(); ++i) {
        const Reference<LayerListener> forwarder =
            state.forwarder([&state, i, listener](const PropertyChangeEvent& event) {
                // Each defaults layer has its own forwarder because the test depends on its index
                // i. A change in layer 1 is dropped, for example, when layer 0 holds the same
                // entry, since the value the application reads did not change.
                if (state.showsThrough(i, event)) {
                    listener->propertyChange(event);
                }
            });
        const XConfigManagerRef& config = state.defaults()[i]->config;
        config->addPropertyChangeListener(key, forwarder);
        removals->push_back(removal(config, forwarder, remove));
        // Deactivating the shared listener does not touch the forwarders, so each one needs its
        // own step.
        removals->push_back([forwarder] { forwarder->deactivate(); });
    }
    // A user's profile made later gets the listener when it is made; it ends with the state.
    if (ProfileLayer* user = state.user()) {
        // Records only how to undo the registration; the registration itself is left to attach
        // below.
        removals->push_back(removal(user->config, listener, remove));
    }
    // The first function registers the listener on a user's profile, the second tells whether the
    // subscription is still wanted.
    state.attach([key, listener](
                     ProfileLayer& user) { user.config->addPropertyChangeListener(key, listener); },
                 [listener] { return listener->active(); });
    return subscription(listener, std::move(removals));
}

Subscription Settings::onDirectoryChange(std::function<void()> callback) {
    const Reference<DirectoryListener> listener = DirectoryListener::create(std::move(callback));
    auto removals = std::make_shared<std::vector<std::function<void()>>>();
    const auto broadcaster = [this](const ProfileLayer& user) {
        const XModifyBroadcasterRef found(user.manager, USR_QUERY);
        if (!found.is()) {
            throw Error(state_->library->path() + " sends no directory changes", ENOTSUP,
                        state_->library->path());
        }
        return found;
    };
    // Asking for the broadcaster here makes an open profile that lacks the interface throw before
    // anything is registered.
    if (ProfileLayer* user = state_->user()) {
        removals->push_back(removal(broadcaster(*user), listener,
                                    [](XModifyBroadcaster& source, const auto& ended) {
                                        source.removeModifyListener(ended);
                                    }));
    }
    state_->attach([listener, broadcaster](
                       ProfileLayer& user) { broadcaster(user)->addModifyListener(listener); },
                   [listener] { return listener->active(); });
    return subscription(listener, std::move(removals));
}

void Settings::watch(Delivery delivery) {
    state_->watch(delivery);
}

int Settings::pollDescriptor() const {
    return state_->pollDescriptor();
}

std::size_t Settings::dispatch() {
    // The callbacks may destroy this object: nothing of it is touched after the first call.
    std::vector<XWatchQueueRef> queues;
    // The vector holds references of its own, so the loop below needs neither the State nor its
    // layers. The user's queue comes first, then the defaults in rank order, and each is
    // dispatched in turn.
    if (const ProfileLayer* user = state_->user()) {
        queues.emplace_back(user->manager, USR_QUERY);
    }
    for (const std::unique_ptr<ProfileLayer>& layer : state_->defaults()) {
        queues.emplace_back(layer->manager, USR_QUERY);
    }
    std::size_t delivered = 0;
    for (const XWatchQueueRef& queue : queues) {
        // A manager without a watch queue gives an empty reference and counts as 0: deliveries of
        // 2, none and 1 add up to 3.
        delivered += queue.is() ? queue->dispatch() : 0;
    }
    return delivered;
}

FlushResult Settings::flush() {
    const ProfileLayer* user = state_->user();
    if (user == nullptr) {
        // Without a user's profile nothing can be pending, as writes are what make it, so this
        // answers success.
        return FlushResult();
    }
    const SaveResult result = user->checked->flushChecked();
    // Remembers a failure handed to the caller, so that finish() does not repeat it; a successful
    // save clears the mark.
    state_->reported = !result.saved;
    if (result.saved) {
        return FlushResult();
    }
    return FlushResult(FailureCause::saveFailure(result, state_->file.string()));
}

void Settings::setFailureHandler(FailureHandler handler) {
    state_->handler = std::move(handler);
}

std::string Settings::resolve(std::string_view text) const {
    // The user's manager resolves the variables whenever it is open, even for text that came from
    // a defaults layer. Only without it does the most important defaults profile take over.
    const ProfileLayer* resolver = state_->user();
    if (resolver == nullptr && !state_->defaults().empty()) {
        resolver = state_->defaults().front().get();
    }
    if (resolver == nullptr) {
        throw Error("cannot resolve variables: no profile of " + state_->file.string() +
                        " is open yet",
                    ENOENT, state_->file);
    }
    return OUStringToUtf8(resolver->config->substituteVariables(Utf8ToOUString(text)));
}

std::optional<std::filesystem::path> Settings::resolvedPath(const Key& key) const {
    std::size_t ignored = 0;
    const std::optional<std::string> stored = state_->text(key, ignored);
    // Returning here keeps a missing entry from reaching resolve(), which throws when no profile
    // is open. Once a text was found, some layer is open to resolve it.
    if (!stored) {
        return std::nullopt;
    }
    return std::filesystem::path(resolve(*stored));
}

} // namespace quellon
