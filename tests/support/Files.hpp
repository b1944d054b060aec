// The small file helpers the tests share: the bytes of a file, a file made to hold given bytes,
// and the names in a folder. Free functions with no state; each test passes paths of its own
// scratch directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

/// The bytes of the file at path; empty when it cannot be read.
[[nodiscard]] inline std::string readFile(const std::filesystem::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

/// Makes the file at path hold exactly bytes.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The names of the files in folder, sorted.
[[nodiscard]] inline std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        names.insert(file.path().filename().string());
    }
    return names;
}
