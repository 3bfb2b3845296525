// Saving the exchange and settings files when the system refuses a step:
// the user's file holds the old or the new content, never a mix, and no
// temporary file stays behind.
#include "exchange/jww_gaibu.h"
#include "platform/fault_seam.h"
#include "platform/pending_temporary.h"
#include "platform/save_file.h"
#include "support/scoped_state.h"
#include "support/tool_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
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

bool SaveAnswer(const std::u16string& path, int version)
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
                              return SaveAnswer(folder.ExchangeFile(), version);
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

// One failed step, wherever in the save it comes: the save goes another way
// and the new content arrives whole.
TEST(SaveFaults, AnySingleFailedStepStillSavesTheNewContent)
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
                EXPECT_TRUE(reported) << what;
                EXPECT_EQ(scene.Content(), saver.bytes(kNew)) << what;
                EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << what;
            }
        }
    }
}

// Two failed steps may leave no way of writing: then, and only then, the file
// is gone. A temporary file that could not be removed is reused by the next
// save instead of joined by another.
TEST(SaveFaults, TwoFailedStepsLeaveTheNewContentOrNoFile)
{
    for (const Saver& saver : kSavers) {
        for (const FileOperation first : kOperations) {
            for (const FileOperation second : kOperations) {
                for (unsigned n1 = 1; n1 <= 3; ++n1) {
                    for (unsigned n2 = 1; n2 <= 3; ++n2) {
                        if (first == second && n1 >= n2) continue;
                        const std::string what = std::string(saver.name) + ", failed " +
                                                 NameOf(first) + " #" + std::to_string(n1) +
                                                 " and " + NameOf(second) + " #" +
                                                 std::to_string(n2);
                        Scene scene(saver);
                        bool bothFired = false;
                        bool reported = false;
                        {
                            const FailNth one(first, n1);
                            const FailNth two(second, n2);
                            reported = saver.save(scene.folder, kNew);
                            bothFired = one.fired() && two.fired();
                        }
                        if (!bothFired) continue;
                        if (scene.TargetExists()) {
                            EXPECT_TRUE(reported) << what;
                            EXPECT_EQ(scene.Content(), saver.bytes(kNew)) << what;
                        } else {
                            EXPECT_FALSE(reported && saver.reports) << what;
                        }
                        ASSERT_TRUE(saver.save(scene.folder, 3)) << what;
                        EXPECT_EQ(scene.Content(), saver.bytes(3)) << what;
                        EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << what;
                    }
                }
            }
        }
    }
}

// Where the answer cannot be written in place nor the file removed, the host
// finds an empty file, which it reads as nothing to do, not half an answer.
TEST(SaveFaults, AFailedWriteInPlaceLeavesNoHalfAnswer)
{
    Scene scene(kExchangeFile);
    {
        const FailNth temporary(FileOperation::Create, 1);
        const FailNth secondPart(FileOperation::Write, 2);
        const FailNth removal(FileOperation::Remove, 1);
        EXPECT_FALSE(kExchangeFile.save(scene.folder, kNew));
        EXPECT_TRUE(temporary.fired() && secondPart.fired() && removal.fired());
    }
    EXPECT_EQ(scene.Content(), "");
    EXPECT_EQ(scene.Entries(), scene.TargetOnly());
}

TEST(SaveFile, ReplaceOnlyKeepsTheTargetAndSaysWhy)
{
    Scene scene(kExchangeFile);
    const auto save = [&](const std::u16string& path) {
        return platform::SaveFile(
            path, [](const platform::ByteSink& put) { return put("new"); },
            platform::SaveMode::ReplaceOnly);
    };
    for (const FileOperation operation : {FileOperation::Create, FileOperation::Write,
                                          FileOperation::Flush, FileOperation::Rename}) {
        const FailNth fault(operation, 1);
        const platform::SaveResult result = save(scene.folder.ExchangeFile());
        EXPECT_FALSE(result) << NameOf(operation);
        EXPECT_FALSE(result.error.empty()) << NameOf(operation);
        EXPECT_EQ(scene.Content(), AnswerBytes(kOld)) << NameOf(operation);
        EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << NameOf(operation);
    }
#ifndef _WIN32
    {
        const FailNth fault(FileOperation::Write, 1);
        EXPECT_EQ(save(scene.folder.ExchangeFile()).error, std::strerror(ENOSPC));
    }
    EXPECT_EQ(save(scene.folder.dir().File("missing/out.txt")).error, std::strerror(ENOENT));
#endif
    EXPECT_TRUE(save(scene.folder.ExchangeFile()));
    EXPECT_EQ(scene.Content(), "new");
}

// A name near the system's limit of 255 bytes leaves no room for a temporary
// name built on it.
TEST(SaveFile, LongNamesAreReplacedInOneStep)
{
    TempDir dir;
    const std::string name = std::string(236, 'n') + ".TXT";
    WriteBytes(dir.path() + "/" + name, "old");
    ASSERT_TRUE(SaveAnswer(dir.File(name), kNew));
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

    ASSERT_TRUE(SaveAnswer(dir.File("JWC_TEMP.TXT"), kNew));
    ASSERT_TRUE(SaveAnswer(dir.File("dangling.txt"), kNew));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/JWC_TEMP.TXT")));
    EXPECT_TRUE(fs::is_symlink(Path(dir.path() + "/dangling.txt")));
    EXPECT_EQ(ReadBytes(dir.path() + "/data/real.txt"), AnswerBytes(kNew));
    EXPECT_EQ(ReadBytes(dir.path() + "/data/later.txt"), AnswerBytes(kNew));
    EXPECT_EQ(Entries(dir.path() + "/data"), (std::vector<std::string>{"later.txt", "real.txt"}));
}

#ifndef _WIN32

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

TEST(SaveFile, AFolderThatTakesNoNewFileGetsTheAnswerInPlace)
{
    for (const Saver& saver : kSavers) {
        Scene scene(saver);
        const std::string folder = scene.folder.dir().path();
        {
            const PermissionsScope permissions;
            ::chmod(folder.c_str(), 0555);
            if (TakesNewFile(folder)) {
                ::chmod(folder.c_str(), 0755);
                GTEST_SKIP() << "this file system lets a read-only folder take new files";
            }
            EXPECT_TRUE(saver.save(scene.folder, kNew)) << saver.name;
            ::chmod(folder.c_str(), 0755);
        }
        EXPECT_EQ(scene.Content(), saver.bytes(kNew)) << saver.name;
        EXPECT_EQ(scene.Entries(), scene.TargetOnly()) << saver.name;
    }
}

// A file system of a few pages, mounted on a folder of the test.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : folder_(folder)
    {
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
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

// Room for the answer in place of the old one, but not for a second copy.
TEST(SaveFile, AFullDiskGetsTheAnswerInPlace)
{
    for (const Saver& saver : kSavers) {
        ToolFolder folder;
        const SmallFileSystem disk(folder.dir().path());
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
        WriteBytes(saver.target(folder), saver.bytes(kOld));
        disk.Fill();
        EXPECT_TRUE(saver.save(folder, kNew)) << saver.name;
        EXPECT_EQ(ReadBytes(saver.target(folder)), saver.bytes(kNew)) << saver.name;
        std::vector<std::string> expected{Path(saver.target(folder)).filename().string(), "filler"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(folder.dir().path()), expected) << saver.name;
    }
}

// Pipes and devices take the answer; they are never replaced by a file.
TEST(SaveFile, PipesAndDevicesAreWrittenInto)
{
    TempDir dir;
    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadBytes(pipe); });
    const platform::SaveResult result = platform::SaveFile(
        dir.File("pipe"), [](const platform::ByteSink& put) { return put("answer"); },
        platform::SaveMode::ReplaceOnly);
    reader.join();
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(received, "answer");
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string device = dir.path() + "/null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    EXPECT_TRUE(SaveAnswer(dir.File("null"), kNew));
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"null", "pipe"}));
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

platform::SaveResult SaveInParts(const std::u16string& path, const std::string& content)
{
    return platform::SaveFile(
        path,
        [&content](const platform::ByteSink& put) {
            for (std::size_t at = 0; at < content.size(); at += 65536)
                if (!put(std::string_view(content).substr(at, 65536))) return false;
            return true;
        },
        platform::SaveMode::ReplaceOnly);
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

// A save that is interrupted half way: `signal` arrives after the first part.
void SaveInterruptedBy(const std::u16string& path, int signal)
{
    platform::RemoveTemporaryFileOnTermination();
    platform::SaveFile(
        path,
        [signal](const platform::ByteSink& put) {
            put("half");
            ::raise(signal);
            return put("and the rest");
        },
        platform::SaveMode::ReplaceOnly);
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

// A run that is killed outright leaves its temporary file; the next save
// takes it over instead of adding another.
TEST(SaveFileDeathTest, AKilledRunsTemporaryFileIsReused)
{
    // The child must save into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    WriteBytes(dir.path() + "/out.txt", "old");
    for (int run = 0; run < 3; ++run) {
        EXPECT_EXIT(SaveInterruptedBy(dir.File("out.txt"), SIGKILL),
                    ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(Entries(dir.path()).size(), 2u);
    }
    ASSERT_TRUE(SaveAnswer(dir.File("out.txt"), kNew));
    EXPECT_EQ(ReadBytes(dir.path() + "/out.txt"), AnswerBytes(kNew));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.txt"});
}

#endif

}  // namespace
