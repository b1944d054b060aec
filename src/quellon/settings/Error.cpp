/*
 * Stores the cause and file beside the message that std::runtime_error keeps; the errno
 * constructor wraps its number in the generic category and delegates.
 */
#include "quellon/settings/Error.hpp"

#include <utility>

namespace quellon {

Error::Error(const std::string& message, std::error_code code, std::filesystem::path file)
    : std::runtime_error(message)
    , code_(code)
    , file_(std::move(file)) {}

Error::Error(const std::string& message, int error, std::filesystem::path file)
    : Error(message, std::error_code(error, std::generic_category()), std::move(file)) {}

Error::~Error() = default;

} // namespace quellon
