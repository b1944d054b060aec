/*
 * Resolves variables in texts from the state of one open profile and passes outside changes of
 * that profile on to listeners. open fills the directory, URL and language fields;
 * substituteVariables reads them through impl_source and impl_lookUp, and a directory entry is
 * resolved by a nested substitution over the same source. Beside this, a started watch calls
 * impl_takeInWatched on its own thread, which gathers events under the lock and then delivers or
 * queues them. The nested guards rely on configMutex_ being re-entrant, and open, close and
 * destroy call stopWatching before they take it.
 */
#include "quellon/config/ConfigManager.hpp"

#include "quellon/config/CallValues.hpp"
#include "quellon/config/DirectoryMemo.hpp"
#include "quellon/config/DisposalListener.hpp"
#include "quellon/config/LanguageNames.hpp"
#include "quellon/config/ProfileWatcher.hpp"
#include "quellon/config/ProgramDirectories.hpp"
#include "quellon/config/WatchQueue.hpp"
#include "quellon/config/WatchStop.hpp"
#include "quellon/platform/DirEntry.hpp"
#include "quellon/platform/ResMgr.hpp"
#include "quellon/platform/SystemLanguage.hpp"
#include "quellon/runtime/KnownKeys.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/StandardClass.hpp"
#include "quellon/runtime/TextAppend.hpp"
#include "quellon/runtime/TextConversion.hpp"
#include "quellon/runtime/WeakReference.hpp"
#include "quellon/runtime/XComponent.hpp"
#include "quellon/runtime/XRegistryKey.hpp"

#include <cstdlib>

namespace {

using Variable = VariableSubstitution::Variable;

/// The file URL of a known directory of the static variables.
std::optional<String> urlOfDirectory(const std::optional<String>& directory) {
    return directory ? ProgramDirectories::urlOf(*directory) : std::nullopt;
}

/// The directory that holds the file at location, in host style.
String directoryOf(const rtl::OUString& location) {
    return DirEntry(OUStringToString(location))
        .GetPath()
        .GetFull(FSYS_STYLE_HOST, false, ProgramDirectories::longestPath);
}

/// The environment variable "path" (exactly so spelt), or the empty text when it is unset.
String pathVariable() {
    const char* value = std::getenv("path");
    return String(value ? value : "");
}

/// The answer of a lookup that met no bound: the value found, or nothing.
VariableSubstitution::Lookup lookupOf(std::optional<String> value) {
    return {std::move(value), false};
}

/// The answer of a lookup of a value that the manager keeps in place throughout the call.
VariableSubstitution::Lookup lastingOf(const std::optional<String>& value) {
    // The answer points into the manager's own field instead of copying it, so the field must not
    // be reset before the substitution has used it; the lock held by substituteVariables sees to
    // that. An unknown value gives neither a text nor a pointer.
    return {std::nullopt, false, value ? &*value : nullptr};
}

} // namespace

XIdlClassRef ConfigManager::ServiceTraits::describe() {
    return usr::createStandardClass(rtl::OUString::createFromAscii("ConfigManager"),
                                    INIManager::getIdlClass_Static(),
                                    {XConfigManager_getReflection(), XEventListener_getReflection(),
                                     XModifyBroadcaster_getReflection()});
}

ConfigManager::ConfigManager(const XMultiServiceFactoryRef& serviceManager)
    : ImplementsService(serviceManager)
    , configMutex_(impl_getMutex()) {
    impl_setDefaults();
    impl_setConfigManagerReference(static_cast<XConfigManager*>(this));
    const XComponentRef component(serviceManager, USR_QUERY);
    if (component.is()) {
        // The listener is kept in a member because impl_unregister must name the same object when
        // it removes it.
        registration_ =
            usr::makeReference<DisposalListener>(usr::WeakReference<XEventListener>(*this));
        component->addEventListener(registration_);
    }
}

ConfigManager::~ConfigManager() {
    // The watch ends first, while the mutex and the queue that it uses still exist.
    ConfigManager::stopWatching();
    impl_unregister();
}

void ConfigManager::addPropertyChangeListener(const rtl::OUString& keyName,
                                              const XPropertyChangeListenerRef& listener) {
    impl_addPropertyChangeListener(keyName, listener);
}

void ConfigManager::removePropertyChangeListener(const rtl::OUString& keyName,
                                                 const XPropertyChangeListenerRef& listener) {
    impl_removePropertyChangeListener(keyName, listener);
}

void ConfigManager::addModifyListener(const XModifyListenerRef& listener) {
    impl_addModifyListener(listener);
}

void ConfigManager::removeModifyListener(const XModifyListenerRef& listener) {
    impl_removeModifyListener(listener);
}

rtl::OUString ConfigManager::substituteVariables(const rtl::OUString& text) {
    vos::OGuard guard(configMutex_);
    if (!isValid()) {
        return text;
    }
    // Both sets of kept answers are started before the first lookup. The revision lets the memo
    // tell whether directory answers from earlier calls still fit the profile.
    directories_.beginCall(impl_profileRevision());
    impl_beginCallValues();
    std::string bytes;
    appendUtf8Of(bytes, text.view());
    // Level 0 is the caller's own text; values inserted into it lie deeper.
    VariableSubstitution substitution(String(std::move(bytes)), 0, directories_, callValues_);
    substitution.run(impl_source(directories_));
    std::u16string units;
    appendUtf16Of(units, substitution.resultText());
    return rtl::OUString(std::move(units));
}

void ConfigManager::flush() {
    vos::OGuard guard(configMutex_);
    if (isValid()) {
        impl_flush();
    }
}

void ConfigManager::open(const rtl::OUString& url, bool readOnly, bool create) {
    // Reopening ends the watch; it is stopped before the lock is taken, so that a callback under
    // way that calls into the manager can finish.
    stopWatching();
    vos::OGuard guard(configMutex_);
    // A failed open throws, so what follows runs only with the file open.
    INIManager::open(url, readOnly, create);
    // This needs the profile open, since it reads the language entry through the root key.
    impl_initStaticVariables();
    // For a profile at /data/u/app.ini the user directory is /data/u, and the URL is made from
    // that directory, not from the argument.
    userPath_ = directoryOf(url);
    userUrl_ = urlOfDirectory(userPath_);
}

void ConfigManager::close() {
    // As for open: the watch ends before the lock is taken.
    stopWatching();
    vos::OGuard guard(configMutex_);
    INIManager::close();
    impl_setDefaults();
}

void ConfigManager::destroy() {
    stopWatching();
    vos::OGuard guard(configMutex_);
    INIManager::destroy();
    impl_setDefaults();
}

void ConfigManager::disposing(const EventObject&) {
    impl_unregister();
    // The listeners are told before close, so their callbacks still find the profile open. The
    // event names this manager as its source, not the service manager.
    impl_disposing(EventObject{XInterfaceRef(static_cast<XConfigManager*>(this))});
    close();
}

bool ConfigManager::startWatching() {
    return impl_startWatching(false);
}

void ConfigManager::stopWatching() {
    std::unique_ptr<ProfileWatcher> watcher;
    WatchQueue* queue = nullptr;
    {
        vos::OGuard guard(configMutex_);
        watching_ = false;
        impl_reportOutsideChanges(false);
        // The watcher moves to a local so that its end, which may wait for the thread, comes after
        // the guard is gone. With watching_ already false, a take-in that gets the lock later
        // returns without doing anything.
        watcher = std::move(watcher_);
        queue = queue_.get();
    }
    // Ends the thread and waits for a delivery under way; one that waits for configMutex gives
    // up, so a caller holding it is safe as long as no callback of the watch waits for it.
    watcher.reset();
    // The queue is emptied only after the watcher has been ended; cleared earlier, it could still
    // receive the events of a take-in under way.
    if (queue) {
        queue->clear();
    }
}

bool ConfigManager::isWatching() {
    vos::OGuard guard(configMutex_);
    return watching_;
}

bool ConfigManager::startQueuedWatching() {
    return impl_startWatching(true);
}

std::int32_t ConfigManager::getPollDescriptor() {
    return impl_queue().descriptor();
}

std::uint32_t ConfigManager::dispatch() {
    // Kept alive for the whole dispatch: a callback may release the last other reference.
    const XInterfaceRef self(static_cast<XConfigManager*>(this));
    return static_cast<std::uint32_t>(impl_queue().dispatch(self));
}

bool ConfigManager::impl_startWatching(bool queued) {
    vos::OGuard guard(configMutex_);
    if (!isValid()) {
        return false;
    }
    if (queued) {
        // The queue is made before queued_ is set, because the watcher thread later uses queue_
        // without a check or a lock.
        static_cast<void>(impl_queue());
    }
    // This is set even when the watch already runs, so a second start only switches the delivery:
    // startQueuedWatching after startWatching keeps the thread and queues the next change it takes
    // in.
    queued_ = queued;
    if (watching_) {
        return true;
    }
    // Reporting is switched on before the thread exists, so that its first change is not missed,
    // and is switched off again if no thread could be made.
    impl_reportOutsideChanges(true);
    watcher_ = ProfileWatcher::start(
        OUStringToString(getURL()).str(), pollInterval,
        [weak = usr::WeakReference<XProfileWatch>(*this)](const WatchStop& stop, bool rewritten) {
            const XProfileWatchRef alive = weak.get();
            if (alive.is()) {
                static_cast<ConfigManager*>(alive.get())->impl_takeInWatched(stop, rewritten);
            }
        });
    if (!watcher_) {
        impl_reportOutsideChanges(false);
        return false;
    }
    // The thread may be running by now, but its take-in needs configMutex, which is held until
    // this method returns, so it finds watching_ true.
    watching_ = true;
    return true;
}

WatchQueue& ConfigManager::impl_queue() {
    // The lock keeps two first callers from making two queues. The reference stays good after the
    // lock is released because queue_ is never replaced once made.
    vos::OGuard guard(configMutex_);
    if (!queue_) {
        queue_ = std::make_unique<WatchQueue>();
    }
    return *queue_;
}

void ConfigManager::impl_takeInWatched(const WatchStop& stop, bool rewritten) {
    OutsideEvents events;
    bool queued = false;
    {
        // The wait for the lock is given up when a stop is requested; otherwise a caller that
        // holds the lock in stopWatching and this thread would wait for each other.
        if (!stop.acquire(configMutex_)) {
            return;
        }
        // The guard takes the re-entrant mutex a second time, without waiting, and drops the
        // hold that acquire made, so that an exception releases the mutex too.
        vos::OGuard guard(configMutex_);
        configMutex_.release();
        // The watch may have been ended while this thread waited for the lock.
        if (!watching_) {
            return;
        }
        impl_takeInOutsideChanges(rewritten);
        // The events move into a local under the lock, and the delivery mode is copied with them,
        // so nothing below reads fields that another thread may change.
        events = impl_takeOutsideEvents();
        queued = queued_;
    }
    // Every lock is released: the callbacks may block, take the application's locks and call
    // back into the manager from any thread.
    if (queued) {
        queue_->push(std::move(events));
    } else {
        // The test turns false once a stop is requested, so the remaining events are dropped.
        static_cast<void>(events.deliver(XInterfaceRef(static_cast<XConfigManager*>(this)),
                                         [&stop] { return !stop.requested(); }));
    }
}

// Takes the lock itself because the constructor calls it without one; close and destroy already
// hold it. The memo and the call values are left alone, since each substitution starts them anew.
void ConfigManager::impl_setDefaults() {
    vos::OGuard guard(configMutex_);
    instPath_.reset();
    progPath_.reset();
    userPath_.reset();
    languageId_.reset();
    instUrl_.reset();
    progUrl_.reset();
    userUrl_.reset();
    languageTexts_.reset();
}

void ConfigManager::impl_initStaticVariables() {
    const std::optional<ProgramDirectories> directories = ProgramDirectories::ofRunningExecutable();
    {
        vos::OGuard guard(configMutex_);
        progPath_ = directories ? std::make_optional(directories->program()) : std::nullopt;
        instPath_ = directories ? std::make_optional(directories->installation()) : std::nullopt;
        progUrl_ = urlOfDirectory(progPath_);
        instUrl_ = urlOfDirectory(instPath_);
    }
    XRegistryKeyRef language;
    if (XRegistryKeyRef root = getRootKey(); root.is()) {
        language = root->openKey(rtl::OUString::createFromAscii("User/Language"));
        root->closeKey();
    }
    vos::OGuard guard(configMutex_);
    // A missing entry leaves the language unknown rather than 0, so the language variables stay
    // unreplaced. An entry 1031 gives $(langid) as 1031 and $(vlang) as german.
    languageId_ = language.is()
                      ? std::make_optional(OUStringToString(language->getStringValue()).ToUInt16())
                      : std::nullopt;
}

VariableSubstitution::ValueSource ConfigManager::impl_source(DirectoryMemo& memo) {
    // The memo is captured by reference, so the source must not outlive the call that it serves.
    return [this, &memo](Variable variable, unsigned level) {
        return impl_lookUp(variable, level, memo);
    };
}

VariableSubstitution::Lookup ConfigManager::impl_lookUp(Variable variable, unsigned level,
                                                        DirectoryMemo& memo) {
    switch (variable) {
    case Variable::Inst:
        return lastingOf(instPath_);
    case Variable::User:
        return lastingOf(userPath_);
    case Variable::Prog:
        return lastingOf(progPath_);
    case Variable::InstUrl:
        return lastingOf(instUrl_);
    case Variable::UserUrl:
        return lastingOf(userUrl_);
    case Variable::ProgUrl:
        return lastingOf(progUrl_);
    case Variable::Path:
        // The environment can change between calls, so a directory answer formed with this value
        // must not be kept beyond the current one. The system language below is marked for the
        // same reason.
        memo.noteChanging();
        return lookupOf(pathVariable());
    case Variable::Lang:
    case Variable::LangId:
    case Variable::VLang:
        return impl_lookUpLanguage(variable);
    case Variable::SysLangId:
        memo.noteChanging();
        return lookupOf(String::CreateFromNumber(GetSystemLanguage(SystemLanguage::UseDefault)));
    case Variable::BookmarkDirUrl:
        return impl_lookUpDirectory(KnownKeys::bookmarkDirectory, level, memo);
    case Variable::WorkDirUrl:
        return impl_lookUpDirectory(KnownKeys::workDirectory, level, memo);
    case Variable::ExplorerDirUrl:
        return impl_lookUpDirectory(KnownKeys::explorerDirectory, level, memo);
    }
    return {};
}

VariableSubstitution::Lookup ConfigManager::impl_lookUpDirectory(const char* entry, unsigned level,
                                                                 DirectoryMemo& memo) {
    String text;
    if (!impl_readValue(KnownKeys::directorySection, entry, text)) {
        return {};
    }
    // The nested run shares the memo and the call values with the outer text, so a $(path) inside
    // an entry gets the same answer as one outside it.
    VariableSubstitution nested(text, level, memo, callValues_);
    nested.runUntilBound(impl_source(memo));
    if (nested.reachedBound()) {
        // A bound met inside is passed outwards instead of a half-resolved path. If Work-Path
        // contains $(workdirurl), the descent ends at the depth limit, each level reports the
        // bound in turn, and the outermost variable stays as written.
        return {std::nullopt, true};
    }
    return lookupOf(ProgramDirectories::urlOfPath(nested.result()));
}

void ConfigManager::impl_beginCallValues() {
    callValues_.beginCall();
    // A known language without texts is one that stands for the system's. The test also works out
    // the texts that later lookups point at.
    if (languageId_ && !impl_languageTexts()) {
        // A language that stands for the system's is named anew at each occurrence: the first
        // $(lang) settles it, and the language variables after it give the settled one.
        callValues_.askEveryTime(Variable::Lang);
        callValues_.askEveryTime(Variable::LangId);
        callValues_.askEveryTime(Variable::VLang);
    }
}

const ConfigManager::LanguageTexts* ConfigManager::impl_languageTexts() {
    if (!languageId_) {
        return nullptr;
    }
    // The identifier is compared because impl_language can change languageId_ after texts were
    // kept.
    if (!languageTexts_ || languageTexts_->id != *languageId_) {
        languageTexts_.reset();
        // GetLang may replace the identifier it is given, so it gets a copy: asking for the texts
        // must not settle the language. For 1031 the copy stays 1031 and the texts are kept; a
        // changed copy means that nothing is kept.
        std::uint16_t named = *languageId_;
        String tag = ResMgr::GetLang(named, 0);
        if (named != *languageId_) {
            return nullptr;
        }
        languageTexts_ = LanguageTexts{named, std::move(tag), String::CreateFromNumber(named),
                                       String(LanguageNames::nameOf(named))};
    }
    return &*languageTexts_;
}

VariableSubstitution::Lookup ConfigManager::impl_lookUpLanguage(Variable variable) {
    const LanguageTexts* texts = impl_languageTexts();
    if (texts == nullptr) {
        return lookupOf(impl_language(variable));
    }
    switch (variable) {
    case Variable::Lang:
        return {std::nullopt, false, &texts->tag};
    case Variable::VLang:
        return {std::nullopt, false, &texts->name};
    default:
        return {std::nullopt, false, &texts->number};
    }
}

std::optional<String> ConfigManager::impl_language(Variable variable) {
    vos::OGuard guard(configMutex_);
    if (!languageId_) {
        return std::nullopt;
    }
    switch (variable) {
    case Variable::Lang:
        // Here GetLang gets the member itself, so a replaced identifier is stored. In $(langid)
        // $(lang) $(langid) the two numbers can therefore differ.
        return ResMgr::GetLang(*languageId_, 0);
    case Variable::VLang:
        return String(LanguageNames::nameOf(*languageId_));
    default:
        return String::CreateFromNumber(*languageId_);
    }
}

void ConfigManager::impl_unregister() {
    if (!registration_.is()) {
        return;
    }
    const XComponentRef component(impl_getFactoryReference(), USR_QUERY);
    if (component.is()) {
        // registration_ stays set, so the destructor asks for the removal again after a disposing
        // that already did.
        component->removeEventListener(registration_);
    }
}
