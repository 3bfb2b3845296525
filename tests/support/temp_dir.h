// A fresh folder for one test, and whole files read and written as bytes.
#pragma once

#include <string>
#include <string_view>

// Removed with the object, whatever the test left in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path/name, as the UTF-16 path the library takes.
    std::u16string File(std::string_view name) const;

private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

// Folder of the hand-made exchange files.
std::string FixturePath(std::string_view name);
