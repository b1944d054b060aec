// ConfigManager is the configuration manager service: a simple registry over one profile file
// (INIManager) that also resolves $(name) variables in texts, passes listener registrations on to
// its profile cache and writes pending changes on request. Clients own it by counted references.
// Its lock configMutex is the registry's own mutex, so the variables, the registry part and every
// key share one re-entrant lock and no two of them can wait for each other in opposite orders.
//
// The static variables. After each successful open the manager works out, and until the next
// close it keeps: the program directory (the one that holds the running executable) and the
// installation directory (its parent), both without a trailing delimiter and unknown when the
// executable's path cannot be had; the user directory (the one that holds the opened profile);
// and the language identifier of the profile's entry User/Language (decimal), unknown when the
// entry is missing. Construction, close, destroy and the close before a reopen reset them: all
// unknown.
// open, close and destroy first stop the watch, without the lock, then hold configMutex for the
// rest of their run, so no other thread sees a profile open whose variables are not yet worked
// out.
//
// substituteVariables. With no profile open the text comes back unchanged. Otherwise it is
// converted to the system character set and its variables are replaced as VariableSubstitution
// describes (names without regard to letter case; each inserted value is scanned in turn;
// nesting at most VariableSubstitution::MaxDepth = 8 levels, a variable that would lie deeper
// staying as it is; a text of any length resolves whole, but it grows by at most
// VariableSubstitution::MaxGrowth = 1 MiB: the first variable that would make it grow more, and
// all the text after it, stay as they are); what cannot be resolved stays unchanged. Each
// directory variable is resolved at most once per call and level (DirectoryMemo), so that a call
// costs its text, the values it inserts, and at most one resolution of each directory entry per
// level, however often the text and the entries name them; the manager keeps those answers for
// later calls until its profile changes (DirectoryMemo says which last only one call). Every
// other variable is worked out once per call and its answer used at each occurrence (CallValues):
// the environment and the system language are read at the first occurrence that needs them, so
// an occurrence sees the environment as the call found it; the language variables, while the
// language stands for the system's, are worked out at each occurrence. The text is converted
// once each way (TextAppend). The call holds configMutex from start to end. The variables and
// their values:
//   $(inst), $(prog), $(user)            the installation, program and user directory (host path)
//   $(insturl), $(progurl), $(userurl)   the same as file URLs (an empty directory text, the root,
//                                        is file:///)
//   $(path)                              the environment variable "path", exactly so spelt (the
//                                        empty text when unset; always replaced)
//   $(lang)                              ResMgr::GetLang of the language at priority 0, a BCP 47
//                                        tag such as de-DE; a neutral identifier is first replaced
//                                        by the system's language, and the manager keeps it
//   $(langid)                            the language identifier in decimal
//   $(syslangid)                         GetSystemLanguage() in decimal (always replaced)
//   $(bmkdirurl), $(workdirurl),         the entries Directories/Bookmark-Dir, Work-Path and
//   $(expldirurl)                        Explorer, resolved in turn one level deeper (growing by
//                                        at most 1 MiB over the entry), as file URLs; unresolved
//                                        when the entry is missing, when its resolution met a
//                                        bound (so a cycle of entries stays unresolved), or when
//                                        no URL can be made of it
//   $(vlang)                             LanguageNames::nameOf the language ("german" for 1031)
// The language variables need a known language, the directory variables a known directory.
// The static variables and their URL forms are kept as worked out at open; the directory entries
// are read straight from the profile cache (INIManager::impl_readValue), without a key, so a call
// makes no key object.
//
// Lifetime. The manager registers at its service manager's XComponent (when it has one) not
// itself but a DisposalListener that holds it weakly, and removes it again in disposing or when
// it ends: a released manager ends at once, writing its profile, and a service manager disposed
// later reaches nobody. When the service manager is disposed while the manager lives, disposing
// removes the registration, tells every listener that the manager goes away and closes the
// profile.
//
// Watching (XProfileWatch, opt-in). startWatching makes the manager follow the changes that other
// processes (or other managers of this process) save to its open profile: each is taken in with
// the merge rules of a flush (the manager's own unsaved changes win) and reported to the
// listeners by the ordinary create, change and remove events, each followed by the modify event
// when it concerns a watched key, as ProfileCache describes; its own saves report nothing. A
// watching manager runs one thread of its own, a ProfileWatcher, that waits through inotify on
// the profile's folder (and on the folder of a symbolic link's target), or checks the file every
// pollInterval (500 ms) where inotify cannot be used; otherwise the library makes no threads.
// What a flush takes in while watching is reported by that thread too.
//
// Threading contract of the watch. The thread takes in each change and finds its listeners under
// configMutex, then releases every lock of the library and only then delivers: by default it
// calls the listeners itself (direct delivery); after startQueuedWatching (XWatchQueue) it
// appends the events to a queue whose descriptor is readable exactly while events wait, and
// dispatch() calls the listeners on the caller's thread, in order. Either way a callback of an
// outside change runs with no lock of the library held: it may block, take the application's
// locks, call back into the manager from any thread, remove its listener or stop the watch.
// stopWatching (also through close, destroy, reopening and the manager's end) stops the thread,
// waits for a delivery under way on it and drops what the queue holds; after it returns no
// callback of the watch begins. Called from a callback on the watcher thread it cannot wait: the
// entries that delivery had not yet reported are dropped, and the thread ends once the callback
// has returned. It must not be called while the caller holds configMutex (from an own write's
// listener) when a callback of the watch may wait for it. The thread holds the manager by a
// counted reference only while it takes in and delivers a change, and dispatch() holds one while
// it runs; should a callback drop the last other reference, the manager ends once that delivery
// is over, on the delivering thread.
#pragma once

#include "quellon/config/CallValues.hpp"
#include "quellon/config/DirectoryMemo.hpp"
#include "quellon/config/VariableSubstitution.hpp"
#include "quellon/registry/INIManager.hpp"
#include "quellon/runtime/ComponentNames.hpp"
#include "quellon/runtime/EventObject.hpp"
#include "quellon/runtime/ImplementsService.hpp"
#include "quellon/runtime/InterfaceReferences.hpp"
#include "quellon/runtime/OMutex.hpp"
#include "quellon/runtime/OUString.hpp"
#include "quellon/runtime/Sequence.hpp"
#include "quellon/runtime/String.hpp"
#include "quellon/runtime/XConfigManager.hpp"
#include "quellon/runtime/XEventListener.hpp"
#include "quellon/runtime/XModifyBroadcaster.hpp"
#include "quellon/runtime/XProfileWatch.hpp"
#include "quellon/runtime/XWatchQueue.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class ProfileWatcher;
class WatchQueue;
class WatchStop;

// queryInterface answers XConfigManager with the primary interface, XModifyBroadcaster,
// XEventListener, XProfileWatch and XWatchQueue with their bases, then asks the INIManager part.
class ConfigManager
    : public usr::ImplementsService<ConfigManager, INIManager, XConfigManager, XModifyBroadcaster,
                                    XEventListener, XProfileWatch, XWatchQueue> {
public:
    /// The service information; the class description "ConfigManager" has INIManager's as its
    /// superclass and adds XConfigManager, XEventListener and XModifyBroadcaster, in this order.
    struct ServiceTraits {
        static constexpr const char* implementationName =
            ComponentNames::configManagerImplementation;
        static constexpr const char* serviceName = ComponentNames::configManagerService;
        [[nodiscard]] static XIdlClassRef describe();
    };

    /// How often the watcher thread checks the file when inotify cannot be used.
    static constexpr std::chrono::milliseconds pollInterval{500};

    /// A closed manager, registered (weakly) at serviceManager's XComponent when it has one.
    explicit ConfigManager(const XMultiServiceFactoryRef& serviceManager);

    // XConfigManager
    void addPropertyChangeListener(const rtl::OUString& keyName,
                                   const XPropertyChangeListenerRef& listener) override;
    void removePropertyChangeListener(const rtl::OUString& keyName,
                                      const XPropertyChangeListenerRef& listener) override;
    /// See the head of this file.
    rtl::OUString substituteVariables(const rtl::OUString& text) override;
    /// Writes the profile's pending changes when a profile is open; otherwise nothing.
    void flush() override;

    // XSimpleRegistry: as INIManager's, and each also sets (open) or resets the static variables.
    void open(const rtl::OUString& url, bool readOnly, bool create) override;
    void close() override;
    void destroy() override;

    // XModifyBroadcaster
    void addModifyListener(const XModifyListenerRef& listener) override;
    void removeModifyListener(const XModifyListenerRef& listener) override;

    /// The service manager goes away (the event is not used): removes the registration there,
    /// tells every listener that this manager goes away and drops them, then closes the profile
    /// through the virtual close.
    void disposing(const EventObject& event) override;

    // XProfileWatch, see the head of this file.
    /// True when the manager now watches, with direct delivery (false while no profile is open,
    /// or when no thread can be made).
    [[nodiscard]] bool startWatching() override;
    void stopWatching() override;
    [[nodiscard]] bool isWatching() override;

    // XWatchQueue, see the head of this file.
    /// As startWatching, with queued delivery.
    [[nodiscard]] bool startQueuedWatching() override;
    [[nodiscard]] std::int32_t getPollDescriptor() override;
    std::uint32_t dispatch() override;

protected:
    /// Removes the registration at the service manager; the INIManager part closes the profile.
    ~ConfigManager() override;

    /// Resets the static variables, under configMutex.
    void impl_setDefaults();
    /// Works out the program and installation directories and reads the language entry.
    void impl_initStaticVariables();

private:
    /// The texts of a language that names itself (not one that stands for the system's).
    struct LanguageTexts {
        std::uint16_t id;
        String tag;    // ResMgr::GetLang at priority 0
        String number; // the identifier in decimal
        String name;   // LanguageNames::nameOf
    };

    /// Starts the call values of a substitution call: every variable but the directory variables
    /// keeps its first answer for the call, except the language variables while the language
    /// stands for the system's.
    void impl_beginCallValues();
    /// The texts of the known language, worked out at their first use and kept while the language
    /// stays the same; null while the language is unknown or stands for the system's.
    [[nodiscard]] const LanguageTexts* impl_languageTexts();
    /// The answer of a language variable: a kept text, or else impl_language's.
    [[nodiscard]] VariableSubstitution::Lookup
    impl_lookUpLanguage(VariableSubstitution::Variable variable);
    /// The value of one variable whose bytes will lie at level, in the call that memo serves; runs
    /// under configMutex, which substituteVariables holds, and points at the static variables in
    /// place.
    [[nodiscard]] VariableSubstitution::Lookup impl_lookUp(VariableSubstitution::Variable variable,
                                                           unsigned level, DirectoryMemo& memo);
    /// The entry of section "Directories", its 8-bit text resolved at level with memo and the
    /// call values, as a file URL.
    [[nodiscard]] VariableSubstitution::Lookup
    impl_lookUpDirectory(const char* entry, unsigned level, DirectoryMemo& memo);
    /// The source that gives impl_lookUp's values to the substitutions of the call memo serves.
    [[nodiscard]] VariableSubstitution::ValueSource impl_source(DirectoryMemo& memo);
    /// The language variable's text, read under configMutex, when the language is known.
    [[nodiscard]] std::optional<String> impl_language(VariableSubstitution::Variable variable);
    /// Removes the registration at the service manager, when there is one.
    void impl_unregister();
    /// Starts the watch with the delivery asked for; see startWatching.
    [[nodiscard]] bool impl_startWatching(bool queued);
    /// The queue of queued delivery, made at its first use.
    [[nodiscard]] WatchQueue& impl_queue();
    /// The watcher thread's take-in: takes in an outside change under configMutex, unless the
    /// watch is asked to stop first, then delivers or queues its events with no lock held; see
    /// ProfileWatcher::TakeIn for rewritten.
    void impl_takeInWatched(const WatchStop& stop, bool rewritten);

    vos::OMutex& configMutex_;
    // The static variables, each empty while unknown.
    std::optional<String> instPath_;
    std::optional<String> progPath_;
    std::optional<String> userPath_;
    std::optional<std::uint16_t> languageId_;
    // The file URLs of the three directories, worked out with them.
    std::optional<String> instUrl_;
    std::optional<String> progUrl_;
    std::optional<String> userUrl_;
    // The directory variables' answers, kept across calls while the profile stays the same.
    DirectoryMemo directories_;
    // The other variables' answers, kept for one call.
    CallValues callValues_;
    // The texts of the language, kept from their first use while it stays the same.
    std::optional<LanguageTexts> languageTexts_;
    // The listener registered at the service manager; set by the constructor, never changed.
    XEventListenerRef registration_;
    // The watch, under configMutex: the thread, the delivery asked for and the queue (made once,
    // then kept for the manager's life, so that its descriptor stays the same).
    std::unique_ptr<ProfileWatcher> watcher_;
    bool watching_ = false;
    bool queued_ = false;
    std::unique_ptr<WatchQueue> queue_;
};
