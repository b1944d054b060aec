// quellon::Settings is an application's view of its profile: typed values with defaults, the
// sections and entries, change callbacks, variables and a save that says whether it reached the
// disk. It uses the component library through its entry points as any host does (see Options
// for where the component comes from), through one configuration manager per profile that it
// owns; the managers end, and close their profiles, with the Settings object. Reads, writes and
// callbacks may come from any thread, as the manager locks; setFailureHandler, moving and
// destruction must not run while another thread uses the object (dispatch included).
//
// Threading of the change callbacks. A change made through this object (or through its
// manager) calls the callbacks on the writing thread, before the write returns, while the
// profile's lock is held: they may read and write the profile on that thread, but must not wait
// for another thread that uses it. Changes that other processes save, once watch() is on, are
// taken in by the library's watcher thread, and their callbacks run with no lock of the library
// held: on the watcher thread (Delivery::direct), or on the application's thread inside
// dispatch() (Delivery::queued). Such a callback may block, take the application's locks, call
// into this object from any thread, and destroy its own Subscription or this Settings object.
// Destruction (and moving another object in) first stops the watch and waits for a callback
// under way on the watcher thread, then saves and releases the profile: no callback sees a
// destroyed object, and none begins afterwards. (Destroying it from the callback of an own write,
// which holds the profile's lock, is therefore a wait for the watcher thread: don't.)
//
// Keys are "Section/Entry" or a Key made of a section and an entry (for names that hold '/'),
// names matched as the profile matches them (ASCII letter case ignored, blanks around dropped).
// An entry or section whose name holds '/' is found by listing its parent, which costs the
// parent's length, and one cannot be created: the component's key paths split at every '/'.
//
// Values and their texts are ValueText's: bool, the integer types (range-checked), double (C
// locale, whatever the process's locale), std::vector<std::string> (';'-separated, escaped),
// std::string and std::filesystem::path (read with its variables resolved, written as its text).
// get(key, fallback) answers fallback for a missing entry and for a text that is no value of the
// type; tryGet says which it was. The fallback's type decides the type read: get(key, 1) reads an
// int, so on the text "1.25" it answers the fallback 1 (the text is no int), where
// tryGet<int>(key) answers LookupFailure::invalid and get(key, 1.0) answers 1.25.
//
// Layers. Beneath the user's profile lie read-only defaults profiles (for forApplication the
// system's, from $XDG_CONFIG_DIRS, then those that Options::defaults names), the most important
// first; layers() lists them all. get and contains fall through the layers, the first that has
// the entry answers (tryGet says which); set, remove and removeSection change the user's profile
// only, so removing the user's entry shows the default again; sections() and entries() show the
// merged view, the user's order first. A defaults profile can lock entries and whole sections in
// its section "$Locked" ("Section/Entry=true", "Section=true"): a locked entry reads from the
// defaults whatever the user's profile holds, and its set throws Error (EPERM). The watch covers
// every layer: a change of a defaults profile reaches the callbacks when no layer above it (and,
// unless the entry is locked, not the user's profile) holds the entry.
//
// Examples: every operation below has a line of example or points to one; the reference's start
// page runs them (docs/examples/settings_typed.cpp), examples/layered shows an application's own
// profile with defaults and a lock, and examples/watch a poll() loop around the watch.
//
// Destruction saves the pending changes; when that save fails with a failure that flush() has
// not already answered since the last change, the failure handler receives the Error (by default
// it writes "quellon: cannot write FILE: CAUSE" to standard error).
#pragma once

#include "quellon/settings/Change.hpp"
#include "quellon/settings/Delivery.hpp"
#include "quellon/settings/Entry.hpp"
#include "quellon/settings/Error.hpp"
#include "quellon/settings/FlushResult.hpp"
#include "quellon/settings/Key.hpp"
#include "quellon/settings/Lookup.hpp"
#include "quellon/settings/Options.hpp"
#include "quellon/settings/SettingsApi.hpp"
#include "quellon/settings/Subscription.hpp"
#include "quellon/settings/ValueText.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quellon {

/// The types that Settings reads and writes.
template <class T>
concept SettingValue = std::same_as<T, std::string> || std::same_as<T, bool> || SettingInteger<T> ||
    std::same_as<T, double> || std::same_as<T, std::vector<std::string>> ||
    std::same_as<T, std::filesystem::path>;

/// One open profile, typed.
class QUELLON_SETTINGS_API Settings {
public:
    /// Receives the failure of the save at destruction; it must not throw (what it throws is
    /// dropped).
    using FailureHandler = std::function<void(const Error&)>;
    /// Receives each change of the entries a subscription covers.
    using ChangeCallback = std::function<void(const Change&)>;

    /// Opens the profile at file (relative paths from the working directory). Throws Error,
    /// "cannot open FILE: CAUSE", when it cannot be opened: no such file (ENOENT), no permission
    /// (EACCES), not a regular file (EINVAL), a directory in the way (EISDIR), too large (EFBIG),
    /// a missing or closed folder (with create); or when the component cannot be loaded.
    /// Example: Settings::open("app.ini", Options().create(true)).
    [[nodiscard]] static Settings open(const std::filesystem::path& file,
                                       const Options& options = {});
    /// Opens the profile of the application name for reading and writing: NAME/NAME.ini below
    /// $XDG_CONFIG_HOME (below $HOME/.config when it is unset or not absolute), with the
    /// system's defaults DIR/NAME/NAME.ini for each folder DIR of $XDG_CONFIG_DIRS (/etc/xdg when
    /// unset) beneath it, the first folder the most important, then options.defaults(). A missing
    /// user's profile reads as empty; the first set makes its folder (0700) and the file (0600),
    /// or options.create(true) makes them at once. A system defaults profile that is missing or
    /// cannot be read (no permission, not a regular file, too large) is left out. Throws Error
    /// (EINVAL) for a name that is empty, "." or "..", or holds '/' or NUL; else as open does.
    /// Example: Settings::forApplication("myapp") (see examples/layered).
    [[nodiscard]] static Settings forApplication(std::string_view name,
                                                 const Options& options = {});
    /// Opens the user's own profile ("Ambrelo 5.2/vantle.ini" below $XDG_CONFIG_HOME, or below
    /// $HOME/.config) for reading and writing; it must exist. Only options.component applies:
    /// readOnly or create raise Error (EINVAL). Throws Error, "cannot open the user's profile
    /// PATH: CAUSE", as open does.
    /// Example: Settings::user().get("User/Language", 1033).
    [[nodiscard]] static Settings user(const Options& options = {});

    /// Takes over other's profile; other may then only be assigned to or destroyed.
    Settings(Settings&& other) noexcept;
    /// Ends the profile held (saving it as the destructor does), then takes over other's.
    Settings& operator=(Settings&& other) noexcept;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    /// Saves the pending changes and closes the profile; a failed save goes to the failure
    /// handler.
    ~Settings();

    /// The user's profile's path as the manager completed it: settings.file().
    [[nodiscard]] const std::filesystem::path& file() const;
    /// The profiles read, the most important first: the user's profile (file()), then the
    /// defaults profiles. Lookup::layer() numbers them so: settings.layers()[lookup.layer()].
    [[nodiscard]] std::vector<std::filesystem::path> layers() const;
    /// True when opened for reading only: if (!settings.readOnly()) settings.set(...).
    [[nodiscard]] bool readOnly() const;

    /// The entry's value as T, or why there is none, and the layer that answered:
    /// if (auto width = settings.tryGet<int>("Window/Width")) use(width.value()).
    template <SettingValue T>
    [[nodiscard]] Lookup<T> tryGet(const Key& key) const;
    /// The entry's value as T; empty when it is missing or no value of the type:
    /// settings.get<double>("Window/Zoom").
    template <SettingValue T>
    [[nodiscard]] std::optional<T> get(const Key& key) const {
        return tryGet<T>(key).optional();
    }
    /// The entry's value as T; fallback when it is missing or no value of the type:
    /// settings.get("Window/Width", 640).
    template <SettingValue T>
    [[nodiscard]] T get(const Key& key, T fallback) const {
        return tryGet<T>(key).value_or(std::move(fallback));
    }
    /// The entry's text; fallback when it is missing: settings.get("User/Name", "nobody").
    [[nodiscard]] std::string get(const Key& key, const char* fallback) const {
        return get<std::string>(key, std::string(fallback));
    }

    /// Writes value's canonical form (ValueText) to the user's profile, creating the entry and
    /// its section when missing: settings.set("Window/Width", 800). Throws Error when the
    /// profile refuses it: opened read-only (EBADF), an entry a defaults profile locks (EPERM), a
    /// value or name that no line can hold (EINVAL), a UTF-16 or UTF-32 file (EILSEQ), a file
    /// that would grow too large (EFBIG), or a new entry whose name holds '/' (ENOTSUP).
    template <SettingValue T>
    void set(const Key& key, const T& value) {
        setText(key, textOf(value));
    }
    /// Writes the text value: settings.set("User/Name", "Ada").
    void set(const Key& key, const char* value) { setText(key, std::string(value)); }

    /// Removes the entry from the user's profile (every copy a hand-written file repeats), so
    /// that a defaults profile's entry shows again: settings.remove("Window/Width"). Nothing
    /// when the user's profile lacks it. The callbacks receive the removal as the profile sends
    /// it. Throws Error: opened read-only (EBADF), a UTF-16 or UTF-32 file (EILSEQ).
    void remove(const Key& key);
    /// Removes the section and all its entries from the user's profile:
    /// settings.removeSection("Recent"). Nothing when the user's profile lacks it. Throws Error
    /// as remove does, and ENOTSUP for a name that holds '/'.
    void removeSection(std::string_view name);
    /// True when a layer has the entry, whatever its text: settings.contains("Window/Width").
    [[nodiscard]] bool contains(const Key& key) const;
    /// True when a layer has the section: settings.hasSection("Window").
    [[nodiscard]] bool hasSection(std::string_view name) const;

    /// The section names of every layer, the user's in file order first, then those only a
    /// defaults profile has, in its order. A snapshot: later changes do not show in it:
    /// for (const std::string& name : settings.sections()).
    [[nodiscard]] std::vector<std::string> sections() const;
    /// The entries of section in every layer, in the same order as sections(), each with the
    /// text that get reads; empty when there is no such section. A snapshot, as sections() is:
    /// for (const Entry& entry : settings.entries("Recent")).
    [[nodiscard]] std::vector<Entry> entries(std::string_view section) const;

    /// Calls callback after each change (create, change, removal) of an entry that name covers:
    /// "Section" for every entry of a section, "Section/Entry" for one entry, matched as the
    /// profile matches names (blanks around the section and the entry dropped, letter case
    /// ignored; a name with a leading or trailing '/' covers nothing). Each Change names its
    /// entry, also for a whole section. Where and how the callback runs: see the head of this
    /// file. Example: Subscription s = settings.onChange("Window", [](const Change& c) {...}).
    [[nodiscard]] Subscription onChange(std::string_view name, ChangeCallback callback);
    /// Calls callback after each change of a watched directory entry (Directories/Bookmark-Dir,
    /// Directories/Work-Path, Directories/Explorer), which the directory variables follow, in the
    /// user's profile: auto s = settings.onDirectoryChange([] { reloadPaths(); }).
    [[nodiscard]] Subscription onDirectoryChange(std::function<void()> callback);
    /// Makes the manager watch the file for other processes' changes, which then reach the
    /// change callbacks with no lock of the library held: on the watcher thread (direct), or in
    /// dispatch() (queued). Called again, it changes the delivery. Throws Error: ENOTSUP when the
    /// component cannot watch (or cannot queue), else the cause. Example:
    /// settings.watch(Delivery::queued) in examples/watch.
    void watch(Delivery delivery = Delivery::direct);
    /// The descriptor to poll for reading (poll, epoll, g_unix_fd_add, QSocketNotifier, asio):
    /// readable exactly while changes wait for dispatch(). Never read or close it; it stays the
    /// same for the object's life (with defaults profiles, one descriptor for all of them).
    /// Throws Error (ENOTSUP) when the component cannot queue. Example: examples/watch polls it.
    [[nodiscard]] int pollDescriptor() const;
    /// Runs the callbacks of the changes that wait (queued delivery), oldest first, on the
    /// calling thread, and answers how many changes it delivered; 0 when none wait or a dispatch
    /// is under way already (a callback that calls it). Call it from one thread. Example:
    /// examples/watch calls it when the descriptor is readable.
    std::size_t dispatch();

    /// Saves the pending changes of the user's profile; saved, or the Error that says why not
    /// (EWOULDBLOCK: locked by another process, ENOSPC, EROFS, EILSEQ, ...): if
    /// (auto saved = settings.flush(); !saved) report(saved.message()). Never throws for a failed
    /// save; a failure answered here is not given to the failure handler again at destruction
    /// unless a change follows.
    [[nodiscard]] FlushResult flush();
    /// Sets what receives the failure of the save at destruction; an empty handler drops it:
    /// settings.setFailureHandler([](const Error& e) { log(e.what()); }).
    void setFailureHandler(FailureHandler handler);

    /// text with its $(name) variables resolved (see the configuration manager):
    /// settings.resolve("$(user)/cache"). Throws Error (ENOENT) when no profile is open at all (an
    /// application's profile still to be made, without defaults).
    [[nodiscard]] std::string resolve(std::string_view text) const;
    /// The entry's value with its variables resolved, as a path; empty when it is missing:
    /// settings.resolvedPath("Directories/Work-Path").
    [[nodiscard]] std::optional<std::filesystem::path> resolvedPath(const Key& key) const;

private:
    class State;

    explicit Settings(std::unique_ptr<State> state);

    /// The stored text of the entry in the first layer that has it, whose number goes to layer;
    /// empty when no layer has it.
    [[nodiscard]] std::optional<std::string> text(const Key& key, std::size_t& layer) const;
    /// Writes text as the entry's value; throws Error as set does.
    void setText(const Key& key, const std::string& text);
    /// Saves at the end of the object's profile and reports a failure to the handler.
    void finish() noexcept;

    template <class T>
    [[nodiscard]] static std::string textOf(const T& value);

    std::unique_ptr<State> state_;
};

template <SettingValue T>
Lookup<T> Settings::tryGet(const Key& key) const {
    if constexpr (std::same_as<T, std::filesystem::path>) {
        std::size_t layer = 0;
        const std::optional<std::string> stored = text(key, layer);
        if (!stored) {
            return LookupFailure::missing;
        }
        return Lookup<T>(std::filesystem::path(resolve(*stored)), layer);
    } else {
        std::size_t layer = 0;
        std::optional<std::string> stored = text(key, layer);
        if (!stored) {
            return LookupFailure::missing;
        }
        if constexpr (std::same_as<T, std::string>) {
            return Lookup<T>(std::move(*stored), layer);
        } else {
            T value{};
            const LookupFailure failure = ValueText::parse(*stored, value);
            if (failure != LookupFailure::none) {
                return Lookup<T>(failure, layer);
            }
            return Lookup<T>(std::move(value), layer);
        }
    }
}

template <class T>
std::string Settings::textOf(const T& value) {
    if constexpr (std::same_as<T, std::string>) {
        return value;
    } else if constexpr (std::same_as<T, std::filesystem::path>) {
        return value.string();
    } else if constexpr (SettingInteger<T> && std::is_signed_v<T>) {
        return ValueText::format(static_cast<long long>(value));
    } else if constexpr (SettingInteger<T>) {
        return ValueText::format(static_cast<unsigned long long>(value));
    } else {
        return ValueText::format(value);
    }
}

} // namespace quellon
