// A tool built on the installed exchange library: it draws a ring around
// every selected point and hands the rest of the selection back unchanged.
#include <exchange/tool.h>

int main()
{
    // The host leaves the selection beside the program file.
    const std::u16string exchangeFile = jww::ExchangeFile();
    TJGdata jg;
    jg.OpenTempFile(exchangeFile);
    const int32_t points = jg.EntPntN;
    for (int32_t i = 0; i < points; ++i) {
        const TJwwEntPnt& point = jg.EntPnt[static_cast<std::size_t>(i)];
        jg.A_Circle(point.att, point.px, point.py, 5.0);
    }
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    return jg.SaveTempFile(exchangeFile) ? 0 : 1;
}
