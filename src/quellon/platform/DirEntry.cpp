#include "quellon/platform/DirEntry.hpp"

#include "quellon/platform/FileLocation.hpp"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

/// The current directory, or the empty text when it cannot be had.
std::string currentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

/// Appends the parts of path to parts, resolving "." and ".." lexically.
void appendParts(std::string_view path, std::vector<std::string_view>& parts) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
}

/// The normalised absolute form of path, which must not be empty; empty when it is relative
/// and the current directory cannot be had.
std::string normalise(std::string_view path) {
    std::string base;
    std::vector<std::string_view> parts;
    if (path.front() != '/') {
        base = currentDirectory();
        if (base.empty()) {
            return std::string();
        }
        appendParts(base, parts);
    }
    appendParts(path, parts);
    std::string full;
    for (const auto part : parts) {
        full += '/';
        full += part;
    }
    return full.empty() ? std::string("/") : full;
}

/// True for the bytes that a URL path carries as they are.
bool isUrlSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

/// "file://" followed by path, percent-encoded.
std::string toUrl(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (isUrlSafe(c)) {
            url += byte;
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

} // namespace

DirEntry::DirEntry(const String& path) {
    if (!path.IsEmpty() && path.Search('\0') == String::NotFound) {
        full_ = String(normalise(path.view()));
    }
}

String DirEntry::GetFull(FSysPathStyle style, bool withDelimiter, std::size_t maxLength) const {
    if (full_.IsEmpty()) {
        return String();
    }
    std::string text = full_.str();
    if (withDelimiter && text != "/") {
        text += '/';
    }
    if (style == FSYS_STYLE_URL) {
        text = toUrl(text);
    }
    return text.size() > maxLength ? String() : String(std::move(text));
}

DirEntry DirEntry::GetPath() const {
    DirEntry parent;
    const std::size_t last = full_.SearchBackward('/');
    if (last != String::NotFound) {
        parent.full_ = last == 0 ? String("/") : full_.Copy(0, last);
    }
    return parent;
}

bool DirEntry::Exists() const {
    if (full_.IsEmpty()) {
        return false;
    }
    // Through the folder's descriptor, so that a path longer than PATH_MAX is no failure.
    struct stat status {};
    const FileLocation location = FileLocation::of(full_.view());
    return location.valid() && location.status(status);
}

int DirEntry::Kill() const {
    if (full_.IsEmpty()) {
        return ENOENT;
    }
    const FileLocation location = FileLocation::of(full_.view());
    if (!location.valid()) {
        return errno;
    }
    return unlinkat(location.directory().descriptor(), location.name().c_str(), 0) == 0 ? 0 : errno;
}

String DirEntry::GetAccessDelimiter(FSysPathStyle) {
    return String("/");
}
