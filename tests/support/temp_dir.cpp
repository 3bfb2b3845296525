/*
 * Gives each test a folder of its own under the system's temporary one, and moves whole files in
 * and out as unchanged bytes. Paths are kept as UTF-8 strings and pass through PathOf before a
 * file is opened or removed.
 */
#include "support/temp_dir.h"

#include "support/text.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8)
{
    // A char8_t string is taken as UTF-8 everywhere; plain char would go through the ANSI code
    // page on Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

TempDir::TempDir()
{
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path dir = fs::temp_directory_path() /
                         ("k318-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    fs::create_directories(dir);
    const std::u8string u8 = dir.u8string();
    path_.assign(u8.begin(), u8.end());
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken rights from the folder, which could stop the removal. Failures go into
    // the error code, since a destructor must not throw.
    fs::permissions(PathOf(path_), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(PathOf(path_), ignored);
}

std::u16string TempDir::File(std::string_view name) const
{
    return U16(path_ + "/" + std::string(name));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FixturePath(std::string_view name)
{
    return std::string(K318_FIXTURES_DIR) + "/" + std::string(name);
}
