// Saving a whole file so that a failure never leaves it half written: the
// content goes to a temporary file beside it, which then replaces it in one
// step.
#pragma once

#include "platform/text_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Hands the content, part by part, to the sink that it is given; false when
// the sink refused a part or the content could not be made.
using ByteWriter = std::function<bool(const ByteSink& put)>;

struct SaveResult {
    bool saved = false;
    // When not saved: why, in the system's own words.
    std::string error;
    explicit operator bool() const { return saved; }
};

enum class SaveMode {
    // Replaced in one step, or left exactly as it was.
    ReplaceOnly,
    // When it cannot be replaced in one step (the folder takes no new file,
    // the disk has no room for a second copy, the file is held open), the
    // existing file is written in place. If that fails too, the file is left
    // empty rather than half written; the caller decides what remains.
    InPlaceFallback,
};

// Saves `path`. A link is written through: the file it leads to gets the
// content and the link stays. A path that names no regular file, such as a
// pipe or a device, is written into directly and never replaced. The
// temporary file has a short name fixed by the target's, so a run that is
// killed leaves at most one behind, which the next save reuses; it is removed
// on every failure that the system allows.
SaveResult SaveFile(const std::u16string& path, const ByteWriter& write, SaveMode mode);

// SaveFile of EncodeLines(lines, count, utf8), encoded and written a slice at
// a time: a large answer is never held encoded as a whole.
SaveResult SaveLines(const std::u16string& path, const LineAt& line, std::size_t count, bool utf8,
                     SaveMode mode);

}  // namespace platform
