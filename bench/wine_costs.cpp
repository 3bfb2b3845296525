// wine-costs: times the system services that k318-convert.exe leans on, each
// used as the converter uses it or once did and in a cheaper way, on a CP932
// selection: the code page conversions, the heap under a million small
// blocks and under two threads, the C runtime's memory functions, fresh
// memory, its reuse and large pages, and the reading and writing of files.
// Built under Wine by bench/wine-costs with the programs' own heap
// (platform/heap_win32.cpp), as the converter is; malloc is the system's.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr UINT kCodePage = 932;
constexpr std::size_t kSlice = 1 << 14;  // the converter's slice of text
constexpr int kRounds = 5;

// The thread's own time, user and system, in milliseconds: on a busy
// machine it varies far less than the wall time.
double ThreadMilliseconds()
{
    FILETIME created{}, ended{}, system{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &system, &user);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>(static_cast<std::uint64_t>(t.dwHighDateTime) << 32 |
                                   t.dwLowDateTime);
    };
    return (ticks(system) + ticks(user)) / 1e4;  // 100 ns ticks
}

// The least of a few rounds of work that times itself.
double BestOfRounds(const std::function<double()>& timedWork)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) best = std::min(best, timedWork());
    return best;
}

// The least time of a few rounds.
double BestMilliseconds(const std::function<void()>& work)
{
    return BestOfRounds([&work] {
        const double start = ThreadMilliseconds();
        work();
        return ThreadMilliseconds() - start;
    });
}

void Report(const char* what, double milliseconds, std::size_t count, const char* unit)
{
    if (count == 0)
        std::printf("| %s | %.0f | |\n", what, milliseconds);
    else
        std::printf("| %s | %.0f | %zu %s |\n", what, milliseconds, count, unit);
}

int ToInt(std::size_t size)
{
    return static_cast<int>(size);
}

// ---- Code page conversions

// Bytes of a DBCS code page cut after a line break, so that no character
// is cut: CR and LF are never trail bytes.
std::vector<std::string_view> Slices(std::string_view bytes)
{
    std::vector<std::string_view> slices;
    while (!bytes.empty()) {
        std::size_t end = std::min(bytes.size(), kSlice);
        while (end < bytes.size() && bytes[end - 1] != '\n') ++end;
        slices.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
    return slices;
}

// As the converter decoded at first: a size call, then the conversion.
void DecodeSlice(std::string_view bytes, std::u16string& out)
{
    const int length = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           ToInt(bytes.size()), nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length));
    MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), ToInt(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data() + at), length);
}

// Lines of ASCII widened in place; a run of lines with other bytes goes to
// the system in one call. CR and LF are never trail bytes, so the runs hold
// whole characters.
void DecodeSliceAsciiFirst(std::string_view bytes, std::u16string& out)
{
    std::size_t pending = 0;  // start of the lines that wait for the system
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t end = bytes.find('\n', begin);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(begin, end - begin);
        if (std::all_of(line.begin(), line.end(), [](char c) { return c >= 0; })) {
            if (pending < begin) DecodeSlice(bytes.substr(pending, begin - pending), out);
            const std::size_t at = out.size();
            out.resize(at + line.size());
            std::copy(line.begin(), line.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
            pending = end;
        }
        begin = end;
    }
    if (pending < bytes.size()) DecodeSlice(bytes.substr(pending), out);
}

void EncodeSlice(std::u16string_view text, DWORD flags, const char* fallback, std::string& out)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = WideCharToMultiByte(kCodePage, flags, wide, ToInt(text.size()), nullptr, 0,
                                           fallback, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length));
    WideCharToMultiByte(kCodePage, flags, wide, ToInt(text.size()), out.data() + at, length,
                        fallback, nullptr);
}

void EncodeSliceAsciiFirst(std::u16string_view text, std::string& out)
{
    std::size_t pending = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(u'\n', begin);
        end = end == std::u16string_view::npos ? text.size() : end + 1;
        const std::u16string_view line = text.substr(begin, end - begin);
        if (std::all_of(line.begin(), line.end(), [](char16_t c) { return c < 0x80; })) {
            if (pending < begin)
                EncodeSlice(text.substr(pending, begin - pending), WC_NO_BEST_FIT_CHARS, "?", out);
            const std::size_t at = out.size();
            out.resize(at + line.size());
            std::transform(line.begin(), line.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t c) { return static_cast<char>(c); });
            pending = end;
        }
        begin = end;
    }
    if (pending < text.size()) EncodeSlice(text.substr(pending), WC_NO_BEST_FIT_CHARS, "?", out);
}

void TimeCodePages(std::string_view bytes, std::u16string& text)
{
    const std::vector<std::string_view> slices = Slices(bytes);
    const auto decode = [&](void (*slice)(std::string_view, std::u16string&)) {
        return [&, slice] {
            text.clear();
            for (const std::string_view s : slices) slice(s, text);
        };
    };
    Report("MultiByteToWideChar, 16 KiB slices (as at first)",
           BestMilliseconds(decode(DecodeSlice)), 2 * slices.size(), "calls");
    const std::u16string now = text;
    Report("ASCII lines widened, the others MultiByteToWideChar (as now)",
           BestMilliseconds(decode(DecodeSliceAsciiFirst)), 0, "");
    if (text != now) std::puts("ASCII-first decoding differs");

    std::vector<std::u16string_view> wideSlices;
    for (std::size_t at = 0; at < text.size(); at += kSlice)
        wideSlices.push_back(std::u16string_view(text).substr(at, kSlice));
    std::string out;
    const auto encode = [&](const std::function<void(std::u16string_view)>& slice) {
        return [&, slice] {
            out.clear();
            for (const std::u16string_view s : wideSlices) slice(s);
        };
    };
    Report(
        "WideCharToMultiByte, no best fit, \"?\" (as at first)",
        BestMilliseconds(encode([&](auto s) { EncodeSlice(s, WC_NO_BEST_FIT_CHARS, "?", out); })),
        2 * wideSlices.size(), "calls");
    const std::string encodedNow = out;
    Report("WideCharToMultiByte, default flags",
           BestMilliseconds(encode([&](auto s) { EncodeSlice(s, 0, nullptr, out); })), 0, "");
    Report("ASCII lines narrowed, the others WideCharToMultiByte (as now)",
           BestMilliseconds(encode([&](auto s) { EncodeSliceAsciiFirst(s, out); })), 0, "");
    if (out != encodedNow) std::puts("ASCII-first encoding differs");
}

// ---- The heap under one block a line

std::vector<std::u16string_view> Lines(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find(u'\n', begin);
        if (end == std::u16string_view::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

void TimeHeap(std::u16string_view text)
{
    const std::vector<std::u16string_view> lines = Lines(text);
    Report(
        "lines as std::vector<std::u16string>, made and freed (as at first, but from the programs' "
        "heap)",
        BestMilliseconds([&] {
            std::vector<std::u16string> buffer;
            buffer.reserve(lines.size());
            for (const std::u16string_view line : lines) buffer.emplace_back(line);
        }),
        lines.size(), "lines");
    Report("the same lines from a bump allocator", BestMilliseconds([&] {
               std::pmr::monotonic_buffer_resource arena(text.size() * 2 + lines.size() * 16);
               std::pmr::vector<std::pmr::u16string> buffer(&arena);
               buffer.reserve(lines.size());
               for (const std::u16string_view line : lines) buffer.emplace_back(line);
           }),
           0, "");
    // Memory touched once before: what is left is the allocator's own work.
    std::vector<char> warm(text.size() * 2 + lines.size() * 64, 1);
    Report("the same lines from a bump allocator over memory touched before", BestMilliseconds([&] {
               std::pmr::monotonic_buffer_resource arena(warm.data(), warm.size());
               std::pmr::vector<std::pmr::u16string> buffer(&arena);
               buffer.reserve(lines.size());
               for (const std::u16string_view line : lines) buffer.emplace_back(line);
           }),
           0, "");
    Report("the same lines in one text with their ends (as now)", BestMilliseconds([&] {
               std::u16string all;
               std::vector<std::uint32_t> ends;
               all.reserve(text.size());
               ends.reserve(lines.size());
               for (const std::u16string_view line : lines) {
                   all += line;
                   ends.push_back(static_cast<std::uint32_t>(all.size()));
               }
           }),
           0, "");
}

// ---- Small blocks on two threads, as the reader's two halves take them

// Blocks of the sizes that a selection's texts and records take, made and
// freed on each of two threads at once.
template <class Take, class Give>
double TwoThreadsOfSmallBlocks(std::size_t blocks, Take take, Give give)
{
    const auto work = [blocks, take, give] {
        std::vector<void*> taken(blocks);
        for (std::size_t i = 0; i < blocks; ++i) taken[i] = take(16 + (i * 7919) % 240);
        for (void* block : taken) give(block);
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread beside(work);
    work();
    beside.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void TimeTwoThreadHeaps(std::size_t blocks)
{
    Report(
        "500,000 small blocks on each of two threads, malloc (the system heap, as at first), wall "
        "ms",
        BestOfRounds([blocks] {
            return TwoThreadsOfSmallBlocks(
                blocks, [](std::size_t size) { return std::malloc(size); },
                [](void* block) { std::free(block); });
        }),
        2 * blocks, "blocks");
    Report("the same from operator new (the programs' own heap, as now), wall ms",
           BestOfRounds([blocks] {
               return TwoThreadsOfSmallBlocks(
                   blocks, [](std::size_t size) { return ::operator new(size); },
                   [](void* block) { ::operator delete(block); });
           }),
           0, "");
}

// ---- Fresh memory, its reuse and the reading of the file

constexpr std::size_t kPage = 4096;

void TouchPages(char* memory, std::size_t bytes)
{
    for (std::size_t at = 0; at < bytes; at += kPage) memory[at] = 1;
}

void TimeFreshMemory(std::size_t bytes)
{
    Report("256 MiB fresh from the system, one byte a page written", BestMilliseconds([bytes] {
               auto* memory = static_cast<char*>(
                   VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
               TouchPages(memory, bytes);
               VirtualFree(memory, 0, MEM_RELEASE);
           }),
           bytes / kPage, "pages");
    auto* kept =
        static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    TouchPages(kept, bytes);
    Report("the same pages written again", BestMilliseconds([&] { TouchPages(kept, bytes); }), 0,
           "");
    VirtualFree(kept, 0, MEM_RELEASE);
    const double start = ThreadMilliseconds();
    auto* const fromHeap = static_cast<char*>(::operator new(bytes));
    TouchPages(fromHeap, bytes);
    Report(
        "256 MiB from operator new, one byte a page written: the programs' heap, in huge pages "
        "under Wine on Linux, once",
        ThreadMilliseconds() - start, 0, "");
    ::operator delete(fromHeap);
    Report("the same again after delete: the heap takes the block again", BestMilliseconds([bytes] {
               auto* const again = static_cast<char*>(::operator new(bytes));
               TouchPages(again, bytes);
               ::operator delete(again);
           }),
           0, "");
}

// Large pages would spare nearly all faults; Windows grants them only to a
// program whose account holds the lock-pages privilege and that enables it.
// Tells what this system does with a program that asks.
bool EnableLockPagesPrivilege(DWORD& error)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        error = GetLastError();
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool enabled =
        LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    error = GetLastError();  // ERROR_NOT_ALL_ASSIGNED when the account lacks it
    CloseHandle(token);
    return enabled && error == ERROR_SUCCESS;
}

void TryLargePages(std::size_t bytes)
{
    DWORD privilegeError = 0;
    const bool privileged = EnableLockPagesPrivilege(privilegeError);
    const SIZE_T large = GetLargePageMinimum();
    void* memory = large == 0
                       ? nullptr
                       : VirtualAlloc(nullptr, (bytes + large - 1) / large * large,
                                      MEM_COMMIT | MEM_RESERVE | MEM_LARGE_PAGES, PAGE_READWRITE);
    const DWORD allocationError = memory == nullptr ? GetLastError() : 0;
    std::printf(
        "| large pages (%zu KiB): lock-pages privilege %s (error %lu), "
        "MEM_LARGE_PAGES %s (error %lu) | | |\n",
        static_cast<std::size_t>(large >> 10), privileged ? "enabled" : "refused", privilegeError,
        memory != nullptr ? "granted" : "refused", allocationError);
    if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
}

// As the converter freed the selection's bytes before it built the answer
// in blocks of 512 KiB: are the freed pages taken again, or fresh ones?
void TimeHeapReuse(std::size_t selectionBytes)
{
    constexpr std::size_t kBlock = 512 << 10;
    const std::size_t blocks = 2 * selectionBytes / kBlock;
    const auto answer = [blocks] {
        std::vector<char*> taken;
        for (std::size_t i = 0; i < blocks; ++i) {
            taken.push_back(static_cast<char*>(std::malloc(kBlock)));
            TouchPages(taken.back(), kBlock);
        }
        for (char* block : taken) std::free(block);
    };
    Report("answer blocks of 512 KiB from malloc, written", BestMilliseconds(answer), blocks,
           "blocks");
    Report("the same after the selection's block was freed", BestOfRounds([&] {
               auto* selection = static_cast<char*>(std::malloc(selectionBytes));
               TouchPages(selection, selectionBytes);
               const double start = ThreadMilliseconds();
               std::free(selection);
               answer();
               return ThreadMilliseconds() - start;
           }),
           0, "");
}

// The selection read as ReadFileBytes reads a small file: 64 KiB a call through a
// buffer on the stack, appended to a string reserved for the whole file.
std::string ReadInSlices(const char* path)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

void TimeReading(const char* path, std::size_t bytes)
{
    Report("ReadFile, 64 KiB a call, appended to a string (small files)",
           BestMilliseconds([path] { const std::string read = ReadInSlices(path); }),
           (bytes + 65535) / 65536, "calls");
    Report("ReadFile, one call into fresh memory", BestMilliseconds([path, bytes] {
               const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
               std::unique_ptr<char[]> memory(new char[bytes]);
               DWORD got = 0;
               ReadFile(file, memory.get(), static_cast<DWORD>(bytes), &got, nullptr);
               CloseHandle(file);
           }),
           1, "call");
    Report(
        "the file mapped, one byte a page read (large files)", BestMilliseconds([path, bytes] {
            const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
            const auto* view =
                static_cast<const volatile char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
            char sum = 0;
            for (std::size_t at = 0; at < bytes; at += kPage)
                sum = static_cast<char>(sum + view[at]);
            UnmapViewOfFile(const_cast<const char*>(view));
            CloseHandle(mapping);
            CloseHandle(file);
        }),
        0, "");
}

// The C runtime's memory functions, as the DLL that the build links gives
// them, on memory touched before: a slow one would show here.
void TimeRuntime(std::string_view bytes)
{
    std::size_t lines = 0;
    const double scan = BestMilliseconds([&] {
        lines = 0;
        for (const char* at = bytes.data();
             const void* end =
                 std::memchr(at, '\n', static_cast<std::size_t>(bytes.data() + bytes.size() - at));
             at = static_cast<const char*>(end) + 1)
            ++lines;
    });
    Report("memchr for every line end of the selection", scan, lines, "lines");
    std::vector<char> target(bytes.size());
    Report("memcpy of the selection",
           BestMilliseconds([&] { std::memcpy(target.data(), bytes.data(), bytes.size()); }), 0,
           "");
    Report("memset of as many bytes",
           BestMilliseconds([&] { std::memset(target.data(), 0, target.size()); }), 0, "");
}

void TimeWrites(const char* path, std::string_view bytes)
{
    const auto write = [&](std::size_t chunk, bool flush) {
        return [&, chunk, flush] {
            const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                DWORD written = 0;
                const std::size_t size = std::min(chunk, bytes.size() - at);
                WriteFile(file, bytes.data() + at, static_cast<DWORD>(size), &written, nullptr);
            }
            if (flush) FlushFileBuffers(file);
            CloseHandle(file);
            DeleteFileA(path);
        };
    };
    Report("WriteFile, 16 KiB a call, then FlushFileBuffers (as now)",
           BestMilliseconds(write(kSlice, true)), (bytes.size() + kSlice - 1) / kSlice, "calls");
    Report("WriteFile, 16 KiB a call, no flush", BestMilliseconds(write(kSlice, false)), 0, "");
    Report("WriteFile, 1 MiB a call, no flush", BestMilliseconds(write(1 << 20, false)),
           (bytes.size() + (1 << 20) - 1) / (1 << 20), "calls");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: wine_costs SELECTION SCRATCH-FILE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "wine_costs: cannot read %s\n", argv[1]);
        return 2;
    }
    std::printf(
        "%zu bytes, least CPU time of %d rounds\n\n| step | CPU ms | calls |\n|---|---:|---:|\n",
        bytes.size(), kRounds);
    std::u16string text;
    TimeCodePages(bytes, text);
    TimeHeap(text);
    TimeTwoThreadHeaps(500000);
    TimeRuntime(bytes);
    TimeFreshMemory(256u << 20);
    TryLargePages(256u << 20);
    TimeHeapReuse(bytes.size());
    TimeReading(argv[1], bytes.size());
    TimeWrites(argv[2], bytes);
    return 0;
}
