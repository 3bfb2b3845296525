// A file of the fuzzer's own in a folder of the process's own, rewritten for
// every input: the library reads exchange files by name only.
#pragma once

#include "platform/code_page.h"
#include "platform/utf8.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzzing {

class ScratchFolder {
public:
    ScratchFolder() : folder_(MemoryFolder() / ("k318-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::u16string Path(const std::string& name) const
    {
        return platform::Utf8ToUtf16((folder_ / name).string());
    }

    // Writes `data` as the file `name`; returns its path.
    std::u16string Write(const std::string& name, const uint8_t* data, std::size_t size) const
    {
        std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return Path(name);
    }

private:
    // Every input is written, and every answer saved and read back: in
    // memory that costs microseconds, on a disk with its flushes milliseconds.
    static std::filesystem::path MemoryFolder()
    {
        const std::filesystem::path shm = "/dev/shm";
        return ::access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
    }

    std::filesystem::path folder_;
};

}  // namespace fuzzing
