// Output buffer and file writer: command lines collect in memory as the
// file's bytes and reach the exchange file in one save.
#include "command_line.h"
#include "exchange/jww_gaibu.h"
#include "format.h"
#include "growth.h"
#include "platform/save_file.h"
#include "util/my_func.h"

#include <string>
#include <vector>

void TJGdata::SendMem(std::u16string_view s)
{
    const auto count = static_cast<std::size_t>(std::max(t_MemN, 0));
    if (t_Mem.size() == count) {
        t_Mem.push_back(s, MojiCode);
    } else {
        // The caller changed the count: the lines beyond it go, or empty
        // ones fill up to it. `s` may be one of those that go.
        const std::u16string line(s);
        t_Mem.resize(count);
        t_Mem.push_back(line, MojiCode);
    }
    t_MemN = static_cast<int32_t>(t_Mem.size());
}

void TJGdata::S_Init()
{
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = w_Lay = w_Wid = w_Mbs = w_SlCol = 0;
    w_Col = w_Ltp = w_Mjs = w_MjsC = w_PtCol = 1;
    w_MjsW = w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_Font = kStandardFont;
}

void TJGdata::S_Comment(const std::u16string& s)
{
    CommandLine(*this, keyword::kComment).Glued(s);
}

void TJGdata::S_Area()
{
    CommandLine(*this, keyword::kArea).Real(AreaX1).Real(AreaY1).Real(AreaX2).Real(AreaY2);
}

void TJGdata::StopJwwGaibu()
{
    t_MemN = 0;
    t_Mem.clear();
}

bool TJGdata::SaveTempFile(const std::u16string& fn)
{
    // A count that a caller raised beyond the lines has no more lines.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(t_MemN, 0)), t_Mem.size());
    // A failed save leaves the file as it was: the host reads an unchanged
    // selection as no change, as after Cancel.
    if (count == 0) {
        const std::vector<std::u16string> empty{std::u16string(keyword::kEmptyAnswer)};
        return platform::SaveLines(fn, platform::LinesOf(empty), empty.size(), MojiCode).saved;
    }
    return platform::SaveFile(fn,
                              [this, count](const platform::ByteSink& put) {
                                  return t_Mem.WriteTo(count, MojiCode, put);
                              })
        .saved;
}
