// The ANSI code page's conversions as every system offers them.
#include "platform/code_page.h"

namespace platform {

namespace {

// Command lines of every form, with their ASCII punctuation; the line
// breaks are what the reader splits the file at.
constexpr std::string_view kProbe =
    "hd\r\npt 1.5 -2 1 0 -3\r\nch 0 0 1 0 \"A~#%&'()*+,/:;<=>?@[\\]^_`{|}\r\n";

class CodePageScope {
public:
    explicit CodePageScope(int codePage) : saved_(AnsiCodePage()) { SetAnsiCodePage(codePage); }
    ~CodePageScope() { SetAnsiCodePage(saved_); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    int saved_;
};

}  // namespace

// A code page can be known and still not serve: the ISO-2022 family and
// some others refuse the flags that keep the conversions strict, and EBCDIC
// gives the ASCII characters other bytes.
bool IsCodePageAvailable(int codePage)
{
    if (!IsKnownCodePage(codePage)) return false;
    const CodePageScope scope(codePage);
    const std::u16string text(kProbe.begin(), kProbe.end());
    CodePageLosses losses;
    return EncodeAnsi(text, losses) == kProbe && DecodeAnsi(kProbe, losses) == text &&
           losses.count == 0;
}

std::u16string DecodeAnsi(std::string_view bytes)
{
    CodePageLosses ignored;
    return DecodeAnsi(bytes, ignored);
}

std::string EncodeAnsi(std::u16string_view text)
{
    CodePageLosses ignored;
    return EncodeAnsi(text, ignored);
}

}  // namespace platform
