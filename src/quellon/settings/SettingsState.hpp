// Settings::State is what a Settings object holds: the component, the user's profile (made on
// the first change when an application's profile is missing), the defaults profiles beneath it
// and their locks, and what must reach a user's profile made later (subscriptions, the watch,
// the poll set). The Settings object owns it. The profiles lock themselves; mutex guards making
// the user's profile and what it needs; the user's profile, once made, stays for the state's
// life, so readers take it with one atomic load. Until the first watch the defaults cannot
// change, so a get passes a defaults layer that lacks the entry by its LayerIndex.
#pragma once

#include "quellon/settings/DefaultLocks.hpp"
#include "quellon/settings/LayerIndex.hpp"
#include "quellon/settings/LayerListener.hpp"
#include "quellon/settings/PollSet.hpp"
#include "quellon/settings/ProfileLayer.hpp"
#include "quellon/settings/Settings.hpp"

#include "quellon/runtime/PropertyChangeEvent.hpp"
#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quellon {

/// The profiles of a Settings object.
class Settings::State {
public:
    /// The state over user (empty when the profile at file is still to be made) and the
    /// defaults profiles beneath it.
    State(std::shared_ptr<const ComponentLibrary> library, std::unique_ptr<ProfileLayer> user,
          std::filesystem::path file, bool readOnly,
          std::vector<std::unique_ptr<ProfileLayer>> defaults);
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// The user's profile, or null while it is still to be made.
    [[nodiscard]] ProfileLayer* user() const { return user_.load(std::memory_order_acquire); }
    /// The user's profile, made (folder, file, manager) when it is missing; throws Error when it
    /// cannot be made or opened.
    [[nodiscard]] ProfileLayer& madeUser();
    /// The defaults profiles, the most important first.
    [[nodiscard]] const std::vector<std::unique_ptr<ProfileLayer>>& defaults() const {
        return defaults_;
    }

    /// The text of key in the first layer that has it, and that layer's number.
    [[nodiscard]] std::optional<std::string> text(const Key& key, std::size_t& layer) const;
    /// The defaults layer (0 the most important) that locks key, or none.
    [[nodiscard]] std::optional<std::size_t> lockedBy(const Key& key) const;
    /// True when the change that event reports for the defaults layer numbered layer shows in
    /// the merged view: no more important defaults layer holds the entry, nor the user's
    /// profile, unless a defaults layer locks it.
    [[nodiscard]] bool showsThrough(std::size_t layer, const PropertyChangeEvent& event) const;

    /// Runs attach on the user's profile now, or when it is made if alive() still answers true
    /// then.
    void attach(const std::function<void(ProfileLayer&)>& attach,
                const std::function<bool()>& alive);
    /// A listener on a defaults profile that calls forward with its events until the state's
    /// end (deactivate()).
    [[nodiscard]] Reference<LayerListener>
    forwarder(std::function<void(const PropertyChangeEvent&)> forward);
    /// Watches every layer with delivery, the user's profile also when it is made later; throws
    /// Error as Settings::watch does.
    void watch(Delivery delivery);
    /// The one descriptor to poll for the changes of every layer.
    [[nodiscard]] int pollDescriptor();
    /// Stops every watch and ends every forwarder, waiting for a delivery under way.
    void deactivate();

    const std::shared_ptr<const ComponentLibrary> library; ///< the component
    const std::filesystem::path file;                      ///< the user's profile's path
    const bool readOnly;    ///< whether the user's profile is read-only
    FailureHandler handler; ///< what receives the failure of the save at the end
    /// True while the latest failure of the user's profile's save has reached the application
    /// (flush() answered it, and no change followed).
    std::atomic<bool> reported{false};

private:
    /// What starting the watch of one layer needs, held by counted references so that it
    /// outlives the state.
    struct WatchTarget {
        XProfileWatchRef watcher;
        XWatchQueueRef queue;
        XCheckedFlushRef checked;
        std::filesystem::path file;

        /// The target of layer.
        [[nodiscard]] static WatchTarget of(const ProfileLayer& layer);
        /// Starts the watch with delivery; throws Error (naming the component library when it
        /// cannot watch at all).
        void start(Delivery delivery, const std::string& component) const;
    };

    /// Adds layer's queue descriptor to the poll set.
    void addToPollSet(ProfileLayer& layer) const;

    std::unique_ptr<ProfileLayer> ownedUser_;
    std::atomic<ProfileLayer*> user_{nullptr};
    const std::vector<std::unique_ptr<ProfileLayer>> defaults_;
    const std::unique_ptr<DefaultLocks> locks_;
    /// The entry names of each defaults layer, asked while no watch can change the layers.
    std::vector<std::unique_ptr<LayerIndex>> indexes_;
    std::atomic<bool> indexed_{true};

    std::mutex mutex_;
    /// What the user's profile gets when it is made, each with its test of whether it still
    /// wants to be attached.
    std::vector<std::pair<std::function<void(ProfileLayer&)>, std::function<bool()>>> attachments_;
    std::vector<Reference<LayerListener>> forwarders_;
    std::optional<Delivery> watching_;
    std::unique_ptr<PollSet> pollSet_;
};

} // namespace quellon
