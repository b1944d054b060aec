/// \file
/// ComponentNames is the one home of the names under which the component's classes are known:
/// the implementation name that a factory is asked for and the service name that each class
/// supports. The classes' service information and the hosts use these.
/// Constants only; no state.
#pragma once

/// The implementation and service names of the component's classes.
class ComponentNames {
public:
    ComponentNames() = delete;

    /// The implementation name of the registry of one profile file.
    static constexpr const char* iniManagerImplementation =
        "com.dorvik.quellon.comp.extensions.INIManager";
    /// Its service name.
    static constexpr const char* iniManagerService = "com.dorvik.quellon.config.INIManager";
    /// The implementation name of the configuration manager of a profile named by a path.
    static constexpr const char* configManagerImplementation =
        "com.dorvik.quellon.comp.extensions.ConfigManager";
    /// Its service name.
    static constexpr const char* configManagerService = "com.dorvik.quellon.config.ConfigManager";
    /// The implementation name of the configuration manager of the user's own profile.
    static constexpr const char* specialConfigManagerImplementation =
        "com.dorvik.quellon.comp.extensions.SpecialConfigManager";
    /// Its service name.
    static constexpr const char* specialConfigManagerService =
        "com.dorvik.quellon.config.SpecialConfigManager";
    /// The implementation name of the key of the whole profile.
    static constexpr const char* rootKeyImplementation =
        "com.dorvik.quellon.comp.extensions.RootKey";
    /// Its service name.
    static constexpr const char* rootKeyService = "com.dorvik.quellon.config.RootKey";
    /// The implementation name of the key of one section.
    static constexpr const char* sectionKeyImplementation =
        "com.dorvik.quellon.comp.extensions.SectionKey";
    /// Its service name.
    static constexpr const char* sectionKeyService = "com.dorvik.quellon.config.SectionKey";
    /// The implementation name of the key of one entry.
    static constexpr const char* entryKeyImplementation =
        "com.dorvik.quellon.comp.extensions.EntryKey";
    /// Its service name.
    static constexpr const char* entryKeyService = "com.dorvik.quellon.config.EntryKey";
};
