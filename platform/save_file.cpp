// The savers' policy, the same on every system: a temporary file replaces the
// target in one step; where that cannot be done, the target is written in
// place when the caller allows it.
#include "platform/save_file.h"

#include "native_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/pending_temporary.h"

#include <cstdint>

namespace platform {

namespace {

// Short whatever the target's name, so that a name near the system's limit
// still has a temporary file; fixed by the name, so that a killed run's
// leftover is reused instead of joined by another.
std::u16string TemporaryPath(const std::u16string& target)
{
    const std::size_t nameStart = FileNameStart(target);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = nameStart; i < target.size(); ++i) hash = (hash ^ target[i]) * 16777619u;
    std::u16string name = u".k318-00000000.tmp";
    for (std::size_t digit = 13; digit >= 6; --digit, hash >>= 4)
        name[digit] = u"0123456789abcdef"[hash & 0xF];
    return target.substr(0, nameStart) + name;
}

SaveResult Failed()
{
    return {false, native::LastError()};
}

// Writes and flushes; with `failure` the cause of a failed step.
bool WriteWhole(native::File& file, const ByteWriter& write, std::string& failure)
{
    if (write([&file](std::string_view part) { return file.Write(part); }) && file.Flush())
        return true;
    failure = native::LastError();
    return false;
}

SaveResult ReplaceInOneStep(const std::u16string& target, const ByteWriter& write)
{
    const std::u16string temporary = TemporaryPath(target);
    KeepPendingTemporary(temporary);
    native::File file = native::CreateFresh(temporary, target);
    if (!file.valid()) {
        ForgetPendingTemporary();
        return Failed();
    }
    SaveResult result;
    result.saved = WriteWhole(file, write, result.error);
    if (result.saved && !file.Close()) result = Failed();
    if (result.saved && !native::Move(temporary, target)) result = Failed();
    if (!result.saved) {
        file.Close();
        native::Remove(temporary);
    }
    ForgetPendingTemporary();
    return result;
}

// Content of a regular file starts afresh and is never left half written;
// a pipe or device just takes the bytes.
SaveResult WriteInPlace(const std::u16string& target, const ByteWriter& write, bool regular)
{
    native::File file = native::OpenForWriting(target, regular);
    if (!file.valid()) return Failed();
    if (!regular) {
        const bool written = write([&file](std::string_view part) { return file.Write(part); });
        return written && file.Close() ? SaveResult{true, {}} : Failed();
    }
    SaveResult result;
    result.saved = file.Truncate() && WriteWhole(file, write, result.error);
    if (!result.saved) {
        if (result.error.empty()) result.error = native::LastError();
        file.Truncate();
    }
    if (result.saved && !file.Close()) result = Failed();
    return result;
}

// A pipe or a device is the destination itself, never a file to replace.
bool IsWrittenInPlace(FileKind kind)
{
    return kind == FileKind::Fifo || kind == FileKind::Device || kind == FileKind::Other;
}

}  // namespace

SaveResult SaveFile(const std::u16string& path, const ByteWriter& write, SaveMode mode)
{
    if (!native::IsUsablePath(path)) {
        native::SetInvalidPathError();
        return Failed();
    }
    const std::u16string target = native::LinkTarget(path);
    if (IsWrittenInPlace(KindOfFile(target))) return WriteInPlace(target, write, false);
    SaveResult replaced = ReplaceInOneStep(target, write);
    if (replaced || mode == SaveMode::ReplaceOnly) return replaced;
    const SaveResult inPlace = WriteInPlace(target, write, true);
    return inPlace ? inPlace : replaced;
}

SaveResult SaveLines(const std::u16string& path, const LineAt& line, std::size_t count, bool utf8,
                     SaveMode mode)
{
    return SaveFile(
        path, [&](const ByteSink& put) { return EncodeLinesTo(line, count, utf8, put); }, mode);
}

}  // namespace platform
