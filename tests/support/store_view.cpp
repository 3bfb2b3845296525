#include "support/store_view.h"

#include "support/text.h"

std::vector<std::string> BufferLines(const TJGdata& jg)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < jg.t_MemN; ++i)
        lines.push_back(U8(jg.t_Mem[static_cast<std::size_t>(i)]));
    return lines;
}
