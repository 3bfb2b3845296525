// Output buffer and file writer: command lines collect in memory and reach
// the exchange file in one save.
#include "command_line.h"
#include "exchange/jww_gaibu.h"
#include "format.h"
#include "growth.h"
#include "platform/save_file.h"
#include "util/my_func.h"

#include <utility>

void TJGdata::SendMem(const std::u16string& s)
{
    SendMem(std::u16string(s));
}

void TJGdata::SendMem(std::u16string&& s)
{
    GrowByOne(t_MemN, t_Mem) = std::move(s);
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
    SendMem(std::u16string(keyword::kComment) + s);
}

void TJGdata::S_Area()
{
    SendMem(CommandLine(keyword::kArea).Real(AreaX1).Real(AreaY1).Real(AreaX2).Real(AreaY2).Take());
}

void TJGdata::StopJwwGaibu()
{
    t_MemN = 0;
    std::vector<std::u16string>().swap(t_Mem);
}

bool TJGdata::SaveTempFile(const std::u16string& fn)
{
    static const std::vector<std::u16string> kEmptyAnswer{std::u16string(keyword::kEmptyAnswer)};
    const bool empty = t_MemN == 0;
    const std::vector<std::u16string>& lines = empty ? kEmptyAnswer : t_Mem;
    const std::size_t count = empty ? 1 : static_cast<std::size_t>(t_MemN);
    if (platform::SaveLines(fn, lines, count, MojiCode, platform::SaveMode::InPlaceFallback))
        return true;
    // No way of writing the answer worked. The host must not read an old
    // selection back as the answer: it would draw every entity a second time.
    if (HasFile(fn)) RemoveFile(fn);
    return false;
}
