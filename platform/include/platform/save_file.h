// Saving a whole file so that a failure or a crash never leaves it half
// written: the content goes to a temporary file beside it, which then
// replaces it in one step.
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

// What of a replaced file its replacement could not keep, each with the
// system's words for why.
struct UnkeptAttributes {
    std::string owner;  // empty when the owner was kept
    struct Attribute {
        std::string name, cause;
    };
    std::vector<Attribute> extended;  // extended attributes (Linux)
    bool empty() const { return owner.empty() && extended.empty(); }
};

struct SaveResult {
    bool saved = false;
    // When not saved: why, in the system's own words.
    std::string error;
    // When saved: what of the replaced file the new one could not keep.
    UnkeptAttributes unkept;
    // The path was written into as it stands, not replaced: a failure may
    // have left part of the content there.
    bool writtenInto = false;
    explicit operator bool() const { return saved; }
};

// Saves `path` so that it holds the whole new content or, when the save
// fails, exactly what it held before: the content goes to a temporary file
// of this save's own in the same folder, which replaces the file in one
// step, keeping its owner, permissions and the like where the system lets
// it. Nothing writes into an existing file, so a crash at any moment leaves
// the old content or the new. The temporary file is removed on every
// failure and by the handled signals (pending_temporary.h).
//
// A link is written through: the file it leads to gets the content and the
// link stays; links that go round in a loop are an error. A path that names
// no regular file, such as a pipe, a device or an open descriptor
// (/dev/stdout, /dev/fd/N), is written into as it stands and never
// replaced; what it took before a failure stays there.
SaveResult SaveFile(const std::u16string& path, const ByteWriter& write);

// SaveFile of EncodeLines(lines, count, utf8), encoded and written a slice at
// a time: a large answer is never held encoded as a whole.
SaveResult SaveLines(const std::u16string& path, const LineAt& line, std::size_t count, bool utf8);

}  // namespace platform
