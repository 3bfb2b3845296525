// The savers' policy, the same on every system: a temporary file of this
// save's own replaces the target in one step, or the target is left as it
// was.
#include "platform/save_file.h"

#include "native_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/pending_temporary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace platform {

namespace {

// Short whatever the target's name, so that a name near the system's limit
// still has a temporary file; random, so that two saves of one file at the
// same moment never meet in one temporary file. The creation is exclusive
// besides, so that a name that is taken is only drawn again. One engine a
// thread, so that drawing a name never races.
std::u16string FreshTemporaryName(const std::u16string& target)
{
    thread_local std::mt19937_64 draw{std::random_device{}()};
    std::uint64_t bits = draw();
    std::u16string name = u".k318-0000000000000000.tmp";
    for (std::size_t digit = 21; digit >= 6; --digit, bits >>= 4)
        name[digit] = u"0123456789abcdef"[bits & 0xF];
    return target.substr(0, FileNameStart(target)) + name;
}

SaveResult Failed()
{
    SaveResult failed;
    failed.error = native::LastError();
    return failed;
}

// The sink of a writer into `file`, which keeps the cause of a failed
// write: a writer that composes its content as it goes does more work
// after the failure, and the system's last error is no longer the write's
// when it returns.
class FileSink {
public:
    explicit FileSink(native::File& file) : file_(file) {}
    ByteSink Sink()
    {
        return [this](std::string_view part) {
            if (file_.Write(part)) return true;
            if (!error_) error_ = native::LastError();
            return false;
        };
    }
    // Why the save failed, when it failed.
    SaveResult Failed() const
    {
        if (!error_) return platform::Failed();
        SaveResult failed;
        failed.error = *error_;
        return failed;
    }

private:
    native::File& file_;
    std::optional<std::string> error_;
};

// A writer that throws has written nothing that stays.
bool WriteAll(const ByteWriter& write, FileSink& sink, const std::function<void()>& discard)
{
    try {
        return write(sink.Sink());
    } catch (...) {
        discard();
        throw;
    }
}

// The temporary file's name for the signal handlers, from the moment that it
// has one until it is moved or removed.
class PendingName {
public:
    explicit PendingName(const std::u16string& name) { Keep(name); }
    ~PendingName() { ForgetPendingTemporary(); }
    PendingName(const PendingName&) = delete;
    PendingName& operator=(const PendingName&) = delete;
    void Keep(const std::u16string& name)
    {
        if (!name.empty()) KeepPendingTemporary(name);
    }
};

// Each step runs only when the ones before it succeeded, so that the cause
// of a failure is that of the step that failed.
SaveResult ReplaceInOneStep(const std::u16string& target, const ByteWriter& write)
{
    const native::NameSource freshName = [&target] { return FreshTemporaryName(target); };
    native::Temporary temporary = native::CreateTemporary(target, freshName);
    if (!temporary.file.valid()) return Failed();
    PendingName pending(temporary.name);
    native::File& file = temporary.file;
    const auto discard = [&temporary] {
        temporary.file.Close();
        if (!temporary.name.empty()) native::Remove(temporary.name);
    };
    FileSink sink(file);
    SaveResult result;
    result.saved = WriteAll(write, sink, discard);
    // The content reaches the disk before it takes the target's place, so
    // that a crash after the replacement still finds all of it.
    result.saved = result.saved && file.Flush() &&
                   native::KeepAttributes(target, temporary, result.unkept) &&
                   native::GiveName(temporary, freshName);
    if (result.saved) {
        pending.Keep(temporary.name);
        result.saved = native::Replace(temporary, target);
    }
    // Once replaced, the target holds the whole content, flushed: the close
    // has nothing left to lose.
    if (result.saved) return result;
    const SaveResult failed = sink.Failed();
    discard();
    return failed;
}

// A pipe, a device or an open descriptor is the destination itself: it takes
// the bytes as they come.
SaveResult WriteInto(native::File file, const ByteWriter& write)
{
    if (!file.valid()) return Failed();
    FileSink sink(file);
    const bool written = WriteAll(write, sink, [] {});
    SaveResult result = written ? SaveResult{} : sink.Failed();
    result.saved = written && file.Close();
    if (written && !result.saved) result.error = native::LastError();
    result.writtenInto = true;
    return result;
}

bool IsWrittenInto(FileKind kind)
{
    return kind == FileKind::Fifo || kind == FileKind::Device || kind == FileKind::Other;
}

}  // namespace

SaveResult SaveFile(const std::u16string& path, const ByteWriter& write)
{
    if (!native::IsUsablePath(path)) {
        native::SetInvalidPathError();
        return Failed();
    }
    const std::optional<std::u16string> target = native::LinkTarget(path);
    if (!target) return Failed();
    if (const std::optional<int> descriptor = native::NamedDescriptor(*target))
        return WriteInto(native::Duplicate(*descriptor), write);
    if (IsWrittenInto(KindOfFile(*target))) return WriteInto(native::OpenExisting(*target), write);
    return ReplaceInOneStep(*target, write);
}

SaveResult SaveLines(const std::u16string& path, const LineAt& line, std::size_t count, bool utf8)
{
    return SaveFile(path,
                    [&](const ByteSink& put) { return EncodeLinesTo(line, count, utf8, put); });
}

}  // namespace platform
