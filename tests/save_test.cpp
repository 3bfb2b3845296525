// Saving the exchange and settings files when the system refuses a step, the
// disk is full, another program holds the file or the program is killed: the
// user's file holds the old or the new content, never a mix, and no
// temporary file stays behind.
#include "app/conversion.h"
#include "exchange/jww_gaibu.h"
#include "platform/fault_seam.h"
#include "platform/pending_temporary.h"
#include "platform/save_file.h"
#include "support/scoped_state.h"
#include "support/tool_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;
using platform::FailNth;
using platform::FileOperation;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

fs::path Path(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The answer `version`: "hd" and enough lines to be written in several parts.
std::vector<std::u16string> Answer(int version)
{
    std::vector<std::u16string> lines{u"hd"};
    for (int i = 0; i < 3000; ++i)
        lines.push_back(U16("pt " + std::to_string(version) + " " + std::to_string(100000 + i)));
    return lines;
}

std::string AnswerBytes(int version)
{
    std::string bytes(kUtf8Mark);
    for (const std::u16string& line : Answer(version)) bytes += U8(line) + "\r\n";
    return bytes;
}

bool SaveExchangeFile(const std::u16string& path, int version)
{
    TJGdata jg;
    jg.MojiCode = true;
    for (const std::u16string& line : Answer(version)) jg.SendMem(line);
    return jg.SaveTempFile(path);
}

// One of the two savers, seen from outside: it saves content `version` into
// a tool folder; true when it reports success. The settings file reports
// nothing and always gives true.
struct Saver {
    const char* name;
    bool reports;
    std::string (*target)(const ToolFolder&);
    std::string (*bytes)(int version);
    bool (*save)(const ToolFolder&, int version);
};

const Saver kExchangeFile{"exchange file", true,
                          [](const ToolFolder& folder) { return folder.ExchangePath(); },
                          AnswerBytes,
                          [](const ToolFolder& folder, int version) {
                              return SaveExchangeFile(folder.ExchangeFile(), version);
                          }};

const Saver kSettingsFile{
    "settings file", false, [](const ToolFolder& folder) { return folder.SettingsPath(); },
    [](int version) { return SettingsBytes(std::to_string(version), "50", "2", "1", "1"); },
    [](const ToolFolder& folder, int version) {
        FakeDialog dialog{folder};
        dialog.form.FormShow();
        dialog.view.settings.left = version;
        dialog.form.SaveDatFile();
        return true;
    }};

const Saver kSavers[] = {kExchangeFile, kSettingsFile};

constexpr FileOperation kOperations[] = {FileOperation::Create, FileOperation::Write,
                                         FileOperation::Flush, FileOperation::Rename,
                                         FileOperation::Remove};

const char* NameOf(FileOperation operation)
{
    constexpr const char* kNames[] = {"create", "write", "flush", "rename", "remove", "writeback"};
    return kNames[static_cast<std::size_t>(operation)];
}

constexpr int kOld = 1;
constexpr int kNew = 2;

// A tool folder whose file already holds the old content.
struct Scene {
    explicit Scene(const Saver& which) : saver(which)
    {
        WriteBytes(saver.target(folder), saver.bytes(kOld));
    }
    std::string Content() const { return ReadBytes(saver.target(folder)); }
    bool TargetExists() const { return fs::exists(Path(saver.target(folder))); }
    std::vector<std::string> Entries() const { return ::Entries(folder.dir().path()); }
    std::vector<std::string> TargetOnly() const
    {
        return {Path(saver.target(folder)).filename().string()};
    }

    const Saver& saver;
    ToolFolder folder;
};

// What a failed save may leave besides the target: nothing, or one
// temporary file of its own when the system refused to remove it too.
std::vector<std::string> Leftovers(const std::vector<std::string>& entries,
                                   const std::string& target)
{
    std::vector<std::string> left;
    for (const std::string& name : entries)
        if (name != target) left.push_back(name);
    return left;
}

bool IsTemporaryName(const std::string& name)
{
    return name.starts_with(".k318-") && name.ends_with(".tmp");
}

// One failed step, wherever in the save it comes: the exchange file is left
// exactly as it was and the save says so; the settings file, whose save is
// quiet, holds the old content or the new, never a part nor nothing.
TEST(SaveFaults, AnySingleFailedStepLeavesTheOldContentWhole)
{
    for (const Saver& saver : kSavers) {
        for (const FileOperation operation : kOperations) {
            for (unsigned n = 1;; ++n) {
                const std::string what = std::string(saver.name) + ", failed " + NameOf(operation) +
                                         " #" + std::to_string(n);
                Scene scene(saver);
                bool fired = false;
                bool reported = false;
                {
                    const FailNth fault(operation, n);
                    reported = saver.save(scene.folder, kNew);
                    fired = fault.fired();
                }
                if (!fired) break;
                if (saver.reports) {
                    EXPECT_FALSE(reported) << what;
                    EXPECT_EQ(scene.Content(), saver.bytes(kOld)) << what;
                } else {
                    const std::string content = scene.Content();
                    EXPECT_TRUE(content == saver.bytes(kOld) || content == saver.bytes(kNew))
                        << what;
                }
                EXPECT_EQ(Leftovers(scene.Entries(), scene.TargetOnly()[0]),
                          std::vector<std::string>{})
                    << what;
            }
        }
    }
}

// A save that fails and whose temporary file cannot be removed either
// leaves that one file beside the target, and the target as it was; the
// next save is not hindered by it.
TEST(SaveFaults, AFailedRemovalLeavesOneTemporaryFileAndTheTarget)
{
    for (const FileOperation first : {FileOperation::Create, FileOperation::Write,
                                      FileOperation::Flush, FileOperation::Rename}) {
        Scene scene(kExchangeFile);
        {
            const FailNth fault(first, 1);
            const FailNth removal(FileOperation::Remove, 1);
            EXPECT_FALSE(kExchangeFile.save(scene.folder, kNew)) << NameOf(first);
        }
        EXPECT_EQ(scene.Content(), AnswerBytes(kOld)) << NameOf(first);
        const std::vector<std::string> left = Leftovers(scene.Entries(), scene.TargetOnly()[0]);
        EXPECT_LE(left.size(), 1u) << NameOf(first);
        for (const std::string& name : left) EXPECT_TRUE(IsTemporaryName(name)) << name;
        ASSERT_TRUE(kExchangeFile.save(scene.folder, 3)) << NameOf(first);
        EXPECT_EQ(scene.Content(), AnswerBytes(3)) << NameOf(first);
    }
}

platform::SaveResult SaveText(const std::u16string& path, std::string_view text)
{
    return platform::SaveFile(path, [text](const platform::ByteSink& put) { return put(text); });
}

TEST(SaveFile, AFailureKeepsTheTargetAndSaysWhy)
{
    Scene scene(kExchangeFile);
    for (const FileOperation operation : {FileOperation::Create, FileOperation::Write,
                                          FileOperation::Flush, FileOperation::Rename}) {
        const FailNth fault(operation, 1);
        const platform::SaveResult result = SaveText(scene.folder.ExchangeFile(), "new");
        EXPECT_FALSE(result) << NameOf(operation);
        EXPECT_FALSE(result.error.empty()) << NameOf(operation);
        EXPECT_FALSE(result.writtenInto) << NameOf(operation);
        EXPECT_EQ(scene.Content(), AnswerBytes(kOld)) << NameOf(operation);
        EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << NameOf(operation);
    }
#ifndef _WIN32
    {
        const FailNth fault(FileOperation::Write, 1);
        EXPECT_EQ(SaveText(scene.folder.ExchangeFile(), "new").error, std::strerror(ENOSPC));
    }
    EXPECT_EQ(SaveText(scene.folder.dir().File("missing/out.txt"), "x").error,
              std::strerror(ENOENT));
#endif
    const platform::SaveResult saved = SaveText(scene.folder.ExchangeFile(), "new");
    EXPECT_TRUE(saved);
    EXPECT_TRUE(saved.unkept.empty());
    EXPECT_EQ(scene.Content(), "new");
}

// A name near the system's limit of 255 bytes leaves no room for a temporary
// name built on it.
TEST(SaveFile, LongNamesAreReplacedInOneStep)
{
    TempDir dir;
    const std::string name = std::string(236, 'n') + ".TXT";
    WriteBytes(dir.path() + "/" + name, "old");
    ASSERT_TRUE(SaveExchangeFile(dir.File(name), kNew));
    EXPECT_EQ(ReadBytes(dir.path() + "/" + name), AnswerBytes(kNew));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name});
}

TEST(SaveFile, ALinkIsWrittenThrough)
{
    TempDir dir;
    fs::create_directory(Path(dir.path() + "/data"));
    WriteBytes(dir.path() + "/data/real.txt", "old");
    std::error_code failed;
    fs::create_symlink("data/real.txt", Path(dir.path() + "/JWC_TEMP.TXT"), failed);
    if (failed) GTEST_SKIP() << "no symbolic links here: " << failed.message();
    fs::create_symlink("data/later.txt", Path(dir.path() + "/dangling.txt"));
    fs::create_symlink("dangling.txt", Path(dir.path() + "/chain.txt"));

    ASSERT_TRUE(SaveExchangeFile(dir.File("JWC_TEMP.TXT"), kNew));
    ASSERT_TRUE(SaveExchangeFile(dir.File("chain.txt"), kNew));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/JWC_TEMP.TXT")));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/dangling.txt")));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/chain.txt")));
    EXPECT_EQ(ReadBytes(dir.path() + "/data/real.txt"), AnswerBytes(kNew));
    EXPECT_EQ(ReadBytes(dir.path() + "/data/later.txt"), AnswerBytes(kNew));
    EXPECT_EQ(Entries(dir.path() + "/data"), (std::vector<std::string>{"later.txt", "real.txt"}));
}

#ifndef _WIN32

TEST(SaveFile, LinksInALoopAreAnError)
{
    TempDir dir;
    fs::create_symlink("b.txt", Path(dir.path() + "/a.txt"));
    fs::create_symlink("a.txt", Path(dir.path() + "/b.txt"));
    fs::create_symlink("self.txt", Path(dir.path() + "/self.txt"));
    for (const char* name : {"a.txt", "self.txt"}) {
        const platform::SaveResult result = SaveText(dir.File(name), "new");
        EXPECT_FALSE(result) << name;
        EXPECT_EQ(result.error, std::strerror(ELOOP)) << name;
    }
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/a.txt")));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/self.txt")));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "self.txt"}));
}

// Tried rather than asked: access() answers for root by its permitted
// rights, not by those this thread holds.
bool TakesNewFile(const std::string& folder)
{
    const std::string probe = folder + "/probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Writing the file in place would be the only way, and it is not taken: a
// crash during it would leave half an answer.
TEST(SaveFile, AFolderThatTakesNoNewFileKeepsTheOldContent)
{
    for (const Saver& saver : kSavers) {
        Scene scene(saver);
        const std::string folder = scene.folder.dir().path();
        bool reported = false;
        {
            const PermissionsScope permissions;
            ::chmod(folder.c_str(), 0555);
            if (TakesNewFile(folder)) {
                ::chmod(folder.c_str(), 0755);
                GTEST_SKIP() << "this file system lets a read-only folder take new files";
            }
            reported = saver.save(scene.folder, kNew);
            ::chmod(folder.c_str(), 0755);
        }
        EXPECT_FALSE(reported && saver.reports) << saver.name;
        EXPECT_EQ(scene.Content(), saver.bytes(kOld)) << saver.name;
        EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << saver.name;
    }
}

// A file system of a few pages, mounted on a folder of the test.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder, const char* size = "size=256k")
        : folder_(folder)
    {
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Takes every free block with a file of its own.
    void Fill() const
    {
        const std::string block(4096, 'f');
        const int filler = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        while (::write(filler, block.data(), block.size()) > 0) continue;
        ::close(filler);
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

// Room for the answer in place of the old one, but not for a second copy:
// the old content stays, and the cause is the full disk.
TEST(SaveFile, AFullDiskKeepsTheOldContent)
{
    ToolFolder folder;
    const SmallFileSystem disk(folder.dir().path());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
    WriteBytes(folder.ExchangePath(), AnswerBytes(kOld));
    disk.Fill();
    TJGdata jg;
    jg.MojiCode = true;
    for (const std::u16string& line : Answer(kNew)) jg.SendMem(line);
    const platform::SaveResult result = ::SaveAnswer(jg, folder.ExchangeFile());
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, std::strerror(ENOSPC));
    EXPECT_EQ(ReadBytes(folder.ExchangePath()), AnswerBytes(kOld));
    EXPECT_EQ(Entries(folder.dir().path()), (std::vector<std::string>{"JWC_TEMP.TXT", "filler"}));
}

// Pipes and devices take the answer; they are never replaced by a file.
TEST(SaveFile, PipesAndDevicesAreWrittenInto)
{
    TempDir dir;
    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadBytes(pipe); });
    const platform::SaveResult result = SaveText(dir.File("pipe"), "answer");
    reader.join();
    EXPECT_TRUE(result) << result.error;
    EXPECT_TRUE(result.writtenInto);
    EXPECT_EQ(received, "answer");
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string device = dir.path() + "/null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    EXPECT_TRUE(SaveExchangeFile(dir.File("null"), kNew));
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"null", "pipe"}));
}

// An open descriptor named as a path is written through as it stands: at
// its offset, in append mode when it was opened so; the file that it leads
// to is not replaced. One that is not open is an error.
TEST(SaveFile, ANamedDescriptorIsWrittenThroughAsItStands)
{
    TempDir dir;
    const std::string log = dir.path() + "/log.txt";
    for (const bool append : {true, false}) {
        WriteBytes(log, "log\n");
        const int fd = ::open(log.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
        ASSERT_GE(fd, 0);
        if (!append) ::lseek(fd, 0, SEEK_END);
        struct stat before {};
        ::fstat(fd, &before);
        const std::string number = std::to_string(fd);
        for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number}) {
            const platform::SaveResult result = SaveText(U16(name), name + "\n");
            EXPECT_TRUE(result) << name << ": " << result.error;
            EXPECT_TRUE(result.writtenInto) << name;
        }
        ::close(fd);
        EXPECT_EQ(ReadBytes(log), "log\n/dev/fd/" + number + "\n/proc/self/fd/" + number + "\n");
        struct stat after {};
        ::stat(log.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"log.txt"});
    }
    const int unused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(unused, 0);
    ::close(unused);
    const platform::SaveResult closed = SaveText(U16("/dev/fd/" + std::to_string(unused)), "x");
    EXPECT_FALSE(closed);
    EXPECT_EQ(closed.error, std::strerror(EBADF));
}

// Ten MiB in parts that each say where they lie, so that a part lost or
// moved shows.
std::string LargeContent()
{
    std::string content;
    for (int part = 0; content.size() < (std::size_t{10} << 20); ++part)
        content += std::to_string(part) + std::string(65536, static_cast<char>('a' + part % 26));
    return content;
}

platform::SaveResult SaveInParts(const std::u16string& path, const std::string& content,
                                 std::size_t part = 65536)
{
    return platform::SaveFile(path, [&content, part](const platform::ByteSink& put) {
        for (std::size_t at = 0; at < content.size(); at += part)
            if (!put(std::string_view(content).substr(at, part))) return false;
        return true;
    });
}

// The disk is asked to start on a large file while the rest is still being
// written; that is a hint, so a refusal changes nothing: the flush alone
// decides. Refused by the seam for a file, by the system for a pipe.
TEST(SaveFile, ARefusedEarlyWritebackChangesNothing)
{
    TempDir dir;
    const std::string content = LargeContent();
    for (unsigned n = 1; n <= 2; ++n) {
        WriteBytes(dir.path() + "/big.txt", "old");
        const FailNth fault(FileOperation::Writeback, n);
        const platform::SaveResult result = SaveInParts(dir.File("big.txt"), content);
        EXPECT_TRUE(fault.fired()) << n;
        EXPECT_TRUE(result) << result.error;
        EXPECT_EQ(ReadBytes(dir.path() + "/big.txt"), content) << n;
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.txt"}) << n;
    }

    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadBytes(pipe); });
    const platform::SaveResult result = SaveInParts(dir.File("pipe"), content);
    reader.join();
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(received, content);
}

// A file "old" of user 1000 and group 1000 with `mode`, as root makes it.
std::string FileOfAnotherUser(const TempDir& dir, const char* name, mode_t mode)
{
    const std::string file = dir.path() + "/" + name;
    WriteBytes(file, "old");
    EXPECT_EQ(::chown(file.c_str(), 1000, 1000), 0);
    EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    return file;
}

// The replaced file's owner, group, permissions, POSIX ACL and other
// extended attributes are the new file's too.
TEST(SaveFile, TheReplacedFileKeepsItsOwnerPermissionsAclAndAttributes)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes root";
    TempDir dir;
    const std::string file = FileOfAnotherUser(dir, "JWC_TEMP.TXT", 0640);
    // user::rw-, user:1000:r--, group::---, mask::r--, other::---
    const unsigned char acl[] = {2,    0, 0, 0,                           // version
                                 1,    0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // user::rw-
                                 2,    0, 4, 0, 0xE8, 3,    0,    0,      // user:1000:r--
                                 4,    0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // group::---
                                 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // mask::r--
                                 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // other::---
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0 ||
        ::setxattr(file.c_str(), "user.k318", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no ACLs or extended attributes here: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const platform::SaveResult result = SaveText(U16(file), "new");

    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.unkept.empty());
    EXPECT_EQ(ReadBytes(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, 1000u);
    EXPECT_EQ(after.st_gid, 1000u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    unsigned char keptAcl[sizeof acl + 16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "system.posix_acl_access", keptAcl, sizeof keptAcl),
              static_cast<ssize_t>(sizeof acl));
    EXPECT_EQ(std::memcmp(keptAcl, acl, sizeof acl), 0);
    char keptValue[8] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.k318", keptValue, sizeof keptValue), 4);
    EXPECT_EQ(std::string(keptValue), "kept");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// A process that may not give files away still replaces the file, keeps
// what it can and says what it could not keep.
TEST(SaveFile, AnOwnerThatCannotBeKeptIsAWarning)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner takes root to make";
    TempDir dir;
    const std::string file = FileOfAnotherUser(dir, "out.txt", 0604);
    platform::SaveResult result;
    {
        const PermissionsScope permissions(PermissionsScope::Rights::AccessAndOwnership);
        ::chmod(dir.path().c_str(), 0777);
        result = SaveText(U16(file), "new");
    }
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.unkept.owner, std::strerror(EPERM));
    EXPECT_TRUE(result.unkept.extended.empty());
    EXPECT_EQ(ReadBytes(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
}

// A save that is interrupted half way: `signal` arrives after the first part.
void SaveInterruptedBy(const std::u16string& path, int signal)
{
    platform::RemoveTemporaryFileOnTermination();
    platform::SaveFile(path, [signal](const platform::ByteSink& put) {
        put("half");
        ::raise(signal);
        return put("and the rest");
    });
}

TEST(SaveFileDeathTest, TerminationSignalsRemoveTheTemporaryFile)
{
    // The child must save into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        WriteBytes(dir.path() + "/out.txt", "old");
        EXPECT_EXIT(SaveInterruptedBy(dir.File("out.txt"), signal),
                    ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(ReadBytes(dir.path() + "/out.txt"), "old");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.txt"});
    }
}

// What rounds of a save killed at a random moment left.
struct KilledSaves {
    int killedWhileWriting = 0, oldContent = 0, newContent = 0;
};

// Saves `content` over the old content in a child that the seam slows down
// and that is killed outright at a random moment, round after round: each
// time the file holds the old content or the whole new one, never a part.
// While the temporary file has no name, nothing else is left either.
KilledSaves KillSavesAtRandomMoments(const std::string& folder, const std::string& old,
                                     const std::string& content)
{
    const std::string path = folder + "/JWC_TEMP.TXT";
    std::mt19937 random(19);
    KilledSaves saves;
    for (int round = 0; round < 25; ++round) {
        WriteBytes(path, old);
        const pid_t child = ::fork();
        if (child == 0) {
            const platform::SlowWrites slow(std::chrono::milliseconds(2));
            ::_exit(SaveInParts(U16(path), content, 4096) ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        saves.killedWhileWriting += WIFSIGNALED(status) ? 1 : 0;
        const std::string now = ReadBytes(path);
        EXPECT_TRUE(now == old || now == content)
            << "round " << round << ": " << now.size() << " of " << content.size() << " bytes";
        saves.oldContent += now == old ? 1 : 0;
        saves.newContent += now == content ? 1 : 0;
        for (const std::string& name : Leftovers(Entries(folder), "JWC_TEMP.TXT")) {
            if (name == "filler") continue;
            EXPECT_TRUE(IsTemporaryName(name)) << name;
            fs::remove(Path(folder + "/" + name));
        }
    }
    return saves;
}

std::string NumberedContent(char fill)
{
    std::string content;
    for (int part = 0; part < 100; ++part)
        content += std::to_string(part) + std::string(4000, fill);
    return content;
}

TEST(SaveFileDeathTest, KilledAtAnyMomentLeavesTheOldOrTheWholeNewContent)
{
    TempDir dir;
    const KilledSaves saves =
        KillSavesAtRandomMoments(dir.path(), "old selection\r\n", NumberedContent('x'));
    EXPECT_GT(saves.killedWhileWriting, 0) << "no save was caught while it wrote";
    EXPECT_GT(saves.oldContent, 0);
    EXPECT_GT(saves.newContent, 0);
}

// A disk with room for the new content in place of the old but not for a
// second copy: writing in place would be the only way, and a kill during it
// would leave a part. The old content stays, every time.
TEST(SaveFileDeathTest, KilledOnAFullDiskLeavesTheOldContent)
{
    TempDir dir;
    const SmallFileSystem disk(dir.path(), "size=512k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
    const std::string old = NumberedContent('o');
    WriteBytes(dir.path() + "/JWC_TEMP.TXT", old);
    disk.Fill();
    const KilledSaves saves = KillSavesAtRandomMoments(dir.path(), old, NumberedContent('x'));
    EXPECT_EQ(saves.oldContent, 25);
}

#else

// Another handle on the target, as another program would hold it.
class HeldFile {
public:
    HeldFile(const std::u16string& path, DWORD sharing)
        : handle_(CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, sharing,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// A file that another program has open without delete sharing cannot be
// replaced; the save tries again for about two seconds, as a virus scanner
// lets a fresh file go within that, and then leaves the file as it was.
TEST(SaveFile, AFileHeldWithoutDeleteSharingIsTriedAgainThenKept)
{
    Scene scene(kExchangeFile);
    const std::u16string file = scene.folder.ExchangeFile();
    {
        const HeldFile held(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.held());
        const auto start = std::chrono::steady_clock::now();
        const platform::SaveResult result = SaveText(file, "new");
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_LT(waited, std::chrono::seconds(10));
    }
    EXPECT_EQ(scene.Content(), AnswerBytes(kOld));
    EXPECT_EQ(scene.Entries(), scene.TargetOnly());

    HeldFile briefly(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(briefly.held());
    std::thread release([&briefly] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        briefly.Release();
    });
    const platform::SaveResult result = SaveText(file, "new");
    release.join();
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(scene.Content(), "new");
    EXPECT_EQ(scene.Entries(), scene.TargetOnly());
}

// A run that was killed leaves its temporary file behind; the next save in
// the folder removes it, but not the open file of a run still under way, nor
// a file that only looks alike.
TEST(SaveFile, TemporaryFilesOfKilledRunsGoWithTheNextSave)
{
    Scene scene(kExchangeFile);
    const std::string folder = scene.folder.dir().path();
    for (const char* name :
         {".k318-0123456789abcdef.tmp", ".k318-fedcba9876543210.tmp", ".k318-notes.tmp"})
        WriteBytes(folder + "/" + name, "left");
    const HeldFile running(scene.folder.dir().File(".k318-fedcba9876543210.tmp"), 0);
    ASSERT_TRUE(running.held());

    ASSERT_TRUE(SaveText(scene.folder.ExchangeFile(), "new"));

    EXPECT_EQ(scene.Content(), "new");
    EXPECT_EQ(scene.Entries(), (std::vector<std::string>{".k318-fedcba9876543210.tmp",
                                                         ".k318-notes.tmp", "JWC_TEMP.TXT"}));
}

// As the system's own replacement of a file does: the access list and the
// attributes stay those of the replaced file.
TEST(SaveFile, TheReplacedFileKeepsItsSecurityAndAttributes)
{
    TempDir dir;
    const std::u16string file = dir.File("JWC_TEMP.TXT");
    const auto* wide = reinterpret_cast<const wchar_t*>(file.c_str());
    WriteBytes(dir.path() + "/JWC_TEMP.TXT", "old");
    // Everyone may read, nobody else is named: a list that no folder hands down.
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    alignas(ACL) unsigned char aclBytes[256];
    auto* acl = reinterpret_cast<ACL*>(aclBytes);
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION));
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    ASSERT_TRUE(AddAccessAllowedAce(
        acl, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC, everyone));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    ASSERT_TRUE(SetFileSecurityW(wide, DACL_SECURITY_INFORMATION, &descriptor));
    ASSERT_TRUE(SetFileAttributesW(wide, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const auto daclOf = [wide] {
        DWORD needed = 0;
        GetFileSecurityW(wide, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
        std::string bytes(needed, '\0');
        GetFileSecurityW(wide, DACL_SECURITY_INFORMATION, bytes.data(), needed, &needed);
        BOOL present = FALSE, defaulted = FALSE;
        ACL* list = nullptr;
        GetSecurityDescriptorDacl(bytes.data(), &present, &list, &defaulted);
        return list ? std::string(reinterpret_cast<const char*>(list), list->AclSize) : "";
    };
    const std::string before = daclOf();

    const platform::SaveResult result = SaveText(file, "new");

    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(ReadBytes(dir.path() + "/JWC_TEMP.TXT"), "new");
    EXPECT_EQ(daclOf(), before);
    EXPECT_EQ(GetFileAttributesW(wide) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FreeSid(everyone);
}

#endif

}  // namespace
