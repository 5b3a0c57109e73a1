#pragma once
// A fresh folder under the system's temporary folder for one test, removed with it.
#include <filesystem>
#include <string>
#include <unistd.h>

namespace velunta {

struct TestFolder {
    std::filesystem::path path;
    explicit TestFolder(const std::string& prefix) {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("velunta-" + prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder() { std::filesystem::remove_all(path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
};

} // namespace velunta
