/*
 * Reads of a key are answered by trying the user's profile first, unless a defaults profile locks
 * the key, and then the defaults in order of importance. The user's profile may be missing at
 * first: madeUser() makes it once under the mutex, gives it what attach(), watch() and
 * pollDescriptor() left for it, and then publishes it through an atomic pointer. Listeners on the
 * defaults keep the locks current; deactivate() ends them after the watches.
 */
#include "quellon/settings/SettingsState.hpp"

#include "quellon/settings/ApplicationProfile.hpp"
#include "quellon/settings/FailureCause.hpp"

#include "quellon/runtime/CaseFold.hpp"
#include "quellon/runtime/ProfileName.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <cerrno>
#include <string>
#include <utility>

namespace quellon {

// Members are initialised in the order of their declaration: file and readOnly read user before
// ownedUser_ takes it, and locks_ reads the member defaults_, because the parameter defaults has
// been moved from by then.
Settings::State::State(std::shared_ptr<const ComponentLibrary> component,
                       std::unique_ptr<ProfileLayer> user, std::filesystem::path path,
                       bool openedReadOnly, std::vector<std::unique_ptr<ProfileLayer>> defaults)
    : library(std::move(component))
    , file(user ? user->file : std::move(path))
    , readOnly(user ? user->readOnly : openedReadOnly)
    , ownedUser_(std::move(user))
    , user_(ownedUser_.get())
    , defaults_(std::move(defaults))
    , locks_(defaults_.empty() ? nullptr : std::make_unique<DefaultLocks>(defaults_)) {
    for (const std::unique_ptr<ProfileLayer>& layer : defaults_) {
        indexes_.push_back(std::make_unique<LayerIndex>(*layer));
        // The lambda holds this, so it must not run after the state is gone; forwarder() records
        // the listener for deactivate() to end.
        const Reference<LayerListener> locks = forwarder([this](const PropertyChangeEvent& event) {
            const std::string name = OUStringToUtf8(event.PropertyName);
            // The first '/' ends the section, so an entry name with slashes of its own reaches
            // update() whole: "S/a/b" gives "a/b".
            const std::size_t slash = name.find('/');
            if (slash != std::string::npos) {
                locks_->update(std::string_view(name).substr(slash + 1));
            }
        });
        layer->config->addPropertyChangeListener(Utf8ToOUString(DefaultLocks::section), locks);
    }
}

ProfileLayer& Settings::State::madeUser() {
    if (ProfileLayer* made = user()) {
        return *made;
    }
    const std::lock_guard guard(mutex_);
    // Another thread may have made the profile between the first test and the lock. Without this
    // second test it would be replaced, and references already handed out would dangle.
    if (ownedUser_) {
        return *ownedUser_;
    }
    ApplicationProfile::makeUserFile(file);
    std::unique_ptr<ProfileLayer> made = ProfileLayer::open(library, file, false, false);
    // Other threads cannot reach the new profile through this state yet, so subscriptions are in
    // place before it is published. These callbacks run with the mutex held and must not call a
    // method that takes it.
    for (const auto& [attach, alive] : attachments_) {
        if (alive()) {
            attach(*made);
        }
    }
    if (watching_) {
        WatchTarget::of(*made).start(*watching_, library->path());
    }
    if (pollSet_) {
        addToPollSet(*made);
    }
    // A throw before this point leaves ownedUser_ empty and the attachments listed, so the next
    // call starts again.
    attachments_.clear();
    ownedUser_ = std::move(made);
    // Stored last: a reader whose acquire load in user() sees the pointer also sees the finished
    // profile.
    user_.store(ownedUser_.get(), std::memory_order_release);
    return *ownedUser_;
}

// layer counts the user's profile as 0 and defaults_[i] as i + 1. It has a meaning only when a
// text is returned, since a fruitless lookup in the user's profile sets it to 0 too.
std::optional<std::string> Settings::State::text(const Key& key, std::size_t& layer) const {
    const std::optional<std::size_t> locked = lockedBy(key);
    if (const ProfileLayer* own = user(); own != nullptr && !locked) {
        layer = 0;
        std::optional<std::string> found = own->text(key.section(), key.entry());
        if (found || defaults_.empty()) {
            return found;
        }
    }
    // The locks of the defaults are their own business, not an entry of the merged view.
    if (CaseFold::equal(ProfileName::trim(key.section()), DefaultLocks::section)) {
        return std::nullopt;
    }
    // Loaded once for the whole search. An index can only rule an entry out; when mayHold()
    // answers true the layer is still asked. With three defaults layers, i = 0 and i = 1 may be
    // passed by their indexes, i = 2 is not.
    const bool indexed = indexed_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < defaults_.size(); ++i) {
        // The last layer is asked at once: its index would only say what its lookup says.
        if (indexed && i + 1 < defaults_.size() &&
            !indexes_[i]->mayHold(key.section(), key.entry())) {
            continue;
        }
        std::optional<std::string> found = defaults_[i]->text(key.section(), key.entry());
        if (found) {
            layer = i + 1;
            return found;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> Settings::State::lockedBy(const Key& key) const {
    return locks_ ? locks_->lockedBy(key) : std::nullopt;
}

// Here layer is an index into defaults_, one less than the number text() gives for the same
// profile.
bool Settings::State::showsThrough(std::size_t layer, const PropertyChangeEvent& event) const {
    const std::string name = OUStringToUtf8(event.PropertyName);
    const std::size_t slash = name.find('/');
    // A name such as "Window" or "Window/" gives no single entry to look up in the other layers,
    // so the change counts as visible.
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) {
        return true;
    }
    const Key key(std::string_view(name).substr(0, slash),
                  std::string_view(name).substr(slash + 1));
    // For layer 2, an entry in defaults_[0] or defaults_[1] hides the change; less important
    // layers are not asked, as they cannot hide it.
    for (std::size_t i = 0; i < layer; ++i) {
        if (defaults_[i]->has(key.section(), key.entry())) {
            return false;
        }
    }
    const ProfileLayer* own = user();
    // A lock takes the user's profile out of the view, as in text(), so its own entry then hides
    // nothing.
    return own == nullptr || lockedBy(key) || !own->has(key.section(), key.entry());
}

void Settings::State::attach(const std::function<void(ProfileLayer&)>& attach,
                             const std::function<bool()>& alive) {
    {
        const std::lock_guard guard(mutex_);
        // Test and insertion happen under the mutex that madeUser() holds: either the attachment
        // is listed before the list is run, or the profile is found made. Otherwise a subscription
        // could be lost in between.
        if (!ownedUser_) {
            // Dropping dead attachments at each addition keeps the list from growing with
            // subscriptions that ended while the profile was still missing.
            std::erase_if(attachments_,
                          [](const auto& attachment) { return !attachment.second(); });
            attachments_.emplace_back(attach, alive);
            return;
        }
    }
    // Outside the mutex: the profile's own lock may be held by a writer whose callback waits
    // for the mutex.
    attach(*user());
}

Reference<LayerListener>
Settings::State::forwarder(std::function<void(const PropertyChangeEvent&)> forward) {
    Reference<LayerListener> listener = LayerListener::create(std::move(forward));
    const std::lock_guard guard(mutex_);
    std::erase_if(forwarders_, [](const Reference<LayerListener>& old) { return !old->active(); });
    forwarders_.push_back(listener);
    return listener;
}

void Settings::State::watch(Delivery delivery) {
    {
        const std::lock_guard guard(mutex_);
        // From now on the watcher may change the defaults' models, which the indexes do not
        // follow.
        indexed_.store(false, std::memory_order_release);
        // Set before the targets are gathered, so that madeUser() starts the watch of a profile
        // that appears after user() is read below.
        watching_ = delivery;
    }
    // A callback of a started watch may destroy the Settings object and this state with it:
    // everything the starts need is taken first, the user's profile last. A user's profile made
    // meanwhile starts its watch itself too; starting one twice is no harm.
    std::vector<WatchTarget> targets;
    for (const std::unique_ptr<ProfileLayer>& layer : defaults_) {
        targets.push_back(WatchTarget::of(*layer));
    }
    if (const ProfileLayer* own = user()) {
        targets.push_back(WatchTarget::of(*own));
    }
    const std::string component = library->path();
    try {
        for (const WatchTarget& target : targets) {
            target.start(delivery, component);
        }
    } catch (const Error&) {
        // Otherwise a user's profile made later would start a watch although this call failed.
        const std::lock_guard guard(mutex_);
        watching_.reset();
        throw;
    }
}

Settings::State::WatchTarget Settings::State::WatchTarget::of(const ProfileLayer& layer) {
    // An interface that the manager lacks gives an empty reference, which start() tests.
    return WatchTarget{XProfileWatchRef(layer.manager, USR_QUERY),
                       XWatchQueueRef(layer.manager, USR_QUERY), layer.checked, layer.file};
}

void Settings::State::WatchTarget::start(Delivery delivery, const std::string& component) const {
    if (!watcher.is() || (delivery == Delivery::queued && !queue.is())) {
        throw Error(component + " cannot watch " + file.string(), ENOTSUP, file);
    }
    const bool started =
        delivery == Delivery::queued ? queue->startQueuedWatching() : watcher->startWatching();
    if (!started) {
        // EIO stands in when no error was recorded, so the Error does not carry 0 as its code.
        const SaveResult recorded = checked->lastFailure();
        const int error = recorded.error != 0 ? recorded.error : EIO;
        throw Error("cannot watch " + file.string() + ": " + FailureCause::describe(error), error,
                    file);
    }
}

int Settings::State::pollDescriptor() {
    const std::lock_guard guard(mutex_);
    // A lone profile needs no poll set, as its queue has a descriptor. While the user's profile is
    // missing a set is made even without defaults, so madeUser() can add the new queue behind the
    // descriptor already handed out.
    if (defaults_.empty() && ownedUser_) {
        const XWatchQueueRef queue(ownedUser_->manager, USR_QUERY);
        if (!queue.is()) {
            throw Error(library->path() + " cannot queue changes", ENOTSUP, file);
        }
        return queue->getPollDescriptor();
    }
    if (!pollSet_) {
        auto made = std::make_unique<PollSet>();
        pollSet_.swap(made);
        if (ownedUser_) {
            addToPollSet(*ownedUser_);
        }
        for (const std::unique_ptr<ProfileLayer>& layer : defaults_) {
            addToPollSet(*layer);
        }
    }
    return pollSet_->descriptor();
}

// The caller holds the mutex and has already set pollSet_.
void Settings::State::addToPollSet(ProfileLayer& layer) const {
    const XWatchQueueRef queue(layer.manager, USR_QUERY);
    if (!queue.is()) {
        throw Error(library->path() + " cannot queue changes", ENOTSUP, layer.file);
    }
    pollSet_->add(queue->getPollDescriptor());
}

void Settings::State::deactivate() {
    std::vector<Reference<LayerListener>> ended;
    {
        const std::lock_guard guard(mutex_);
        // Only this exchange needs the mutex. The stops below run without it, because a callback
        // still under way may want it, for instance through madeUser().
        ended.swap(forwarders_);
        watching_.reset();
    }
    // The watches end first: a delivery under way may still use the state.
    const auto stop = [](const ProfileLayer& layer) {
        const XProfileWatchRef watcher(layer.manager, USR_QUERY);
        if (watcher.is()) {
            watcher->stopWatching();
        }
    };
    if (const ProfileLayer* own = user()) {
        stop(*own);
    }
    for (const std::unique_ptr<ProfileLayer>& layer : defaults_) {
        stop(*layer);
    }
    // Among these are the constructor's lock listeners, which use locks_ through this.
    for (const Reference<LayerListener>& listener : ended) {
        listener->deactivate();
    }
}

} // namespace quellon
