// QUELLON_SETTINGS_API marks what the settings library exports. The library is built with hidden
// visibility, so only marked classes and functions are seen by applications; exported exception
// classes keep one type identity, so an application catches what the library throws.
#pragma once

/// Marks a class or function that libquellon_settings exports.
#define QUELLON_SETTINGS_API __attribute__((visibility("default")))
