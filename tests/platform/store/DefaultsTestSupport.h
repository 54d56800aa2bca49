/*
 * File helpers and a fixture shared by the store tests: contents reads a file's bytes, writeBytes
 * makes the parent folders and then writes bytes, names lists the entry names of a folder, and
 * DefaultsFolderTest gives each test a fresh temporary root where the store folder does not exist
 * yet.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelmora::platform::testing_support {

inline std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::set<std::string> names(const std::filesystem::path& folder) {
    std::set<std::string> result;
    std::error_code error;
    // An error such as a missing folder yields an empty set instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        result.insert(entry.path().filename().string());
    }
    return result;
}

// A fresh folder of stores for each test.
class DefaultsFolderTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    // Not created here; temporary is declared first, so it exists before this path is built from
    // it.
    std::filesystem::path folder = std::filesystem::path(temporary.path().toStdString()) / "pelmora";
    std::filesystem::path standardFile = folder / "defaults.json";
};

}  // namespace pelmora::platform::testing_support
