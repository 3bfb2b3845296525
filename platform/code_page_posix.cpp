// The ANSI code page on Linux: chosen from the locale's language as Windows
// would choose it, converted with iconv.
#include "platform/code_page.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <iconv.h>

namespace platform {

namespace {

// Code page choice

constexpr int kWesternCodePage = 1252;

struct LanguageCodePage {
    const char* language;
    int codePage;
};

constexpr LanguageCodePage kCodePages[] = {
    {"ja", 932},  {"ko", 949},  {"zh", 936},  {"th", 874},  {"vi", 1258}, {"ru", 1251},
    {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251}, {"kk", 1251},
    {"ky", 1251}, {"tg", 1251}, {"mn", 1251}, {"tt", 1251}, {"ba", 1251}, {"cv", 1251},
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250},
    {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
    {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257},
    {"lt", 1257},
};

// Traditional Chinese is written in Taiwan, Hong Kong and Macao.
bool IsTraditionalChinese(std::string_view locale)
{
    const std::string_view territory = locale.substr(2, 3);
    return territory == "_TW" || territory == "_HK" || territory == "_MO";
}

// The locale that governs text, by the precedence POSIX gives the variables.
std::string_view TextLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

int& SelectedCodePage()
{
    static int codePage = CodePageForLocale(TextLocale());
    return codePage;
}

// Conversion

// One iconv descriptor per direction, opened for the code page in force and
// reopened when it changes.
class Converter {
public:
    explicit Converter(bool toUnicode) : toUnicode_(toUnicode) {}
    ~Converter() { Close(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // nullptr when iconv does not know the code page.
    iconv_t For(int codePage)
    {
        if (codePage != codePage_) {
            Close();
            const std::string name = "CP" + std::to_string(codePage);
            handle_ = toUnicode_ ? iconv_open("UTF-16LE", name.c_str())
                                 : iconv_open(name.c_str(), "UTF-16LE");
            codePage_ = codePage;
        }
        if (handle_ == kInvalid) return nullptr;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        return handle_;
    }

private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

    void Close()
    {
        if (handle_ != kInvalid) iconv_close(handle_);
        handle_ = kInvalid;
    }

    bool toUnicode_;
    int codePage_ = 0;
    iconv_t handle_ = kInvalid;
};

// iconv reads and writes UTF-16 straight in the strings' storage.
static_assert(std::endian::native == std::endian::little, "UTF-16LE is the in-memory form");

// Runs `cd` over all of `in`, appending to `out` (a string of bytes or of
// UTF-16 code units). Where it stops at input it cannot convert,
// `onInvalid(out, offset)` appends a stand-in for the input at `offset` and
// says how many bytes to skip.
template <class Out, class InvalidFn>
void Convert(iconv_t cd, std::string_view in, Out& out, InvalidFn&& onInvalid)
{
    constexpr std::size_t kUnit = sizeof(typename Out::value_type);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = out.size();
    out.resize(used + inLeft + 8);
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(out.data() + used);
        std::size_t outLeft = (out.size() - used) * kUnit;
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft / kUnit;
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // The stand-in goes into the room already made: making the room
        // afresh at every invalid input would clear the rest of the output
        // each time, which is quadratic on input that is mostly invalid.
        Out standIn;
        const std::size_t skip = std::min(onInvalid(standIn, in.size() - inLeft), inLeft);
        inPtr += skip;
        inLeft -= skip;
        const std::size_t room = used + standIn.size() + inLeft + 8;
        if (out.size() < room) out.resize(std::max(room, out.size() * 2));
        std::copy(standIn.begin(), standIn.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
        used += standIn.size();
    }
    out.resize(used);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// The second half of a character beyond the Basic Multilingual Plane, whose
// first half has been counted already.
bool IsSecondHalf(std::u16string_view text, std::size_t unit)
{
    return unit > 0 && IsHighSurrogate(text[unit - 1]) && text[unit] >= 0xDC00 &&
           text[unit] <= 0xDFFF;
}

// Without a converter only ASCII is known.
void DecodeAscii(std::string_view bytes, std::u16string& text, CodePageLosses& losses)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80) losses.Add(i);
        text.push_back(b < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD');
    }
}

void EncodeAscii(std::u16string_view text, std::string& bytes, CodePageLosses& losses)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x80 && !IsSecondHalf(text, i)) losses.Add(2 * i);
        bytes.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    }
}

}  // namespace

int CodePageForLocale(std::string_view locale)
{
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "zh" && IsTraditionalChinese(locale)) return 950;
    for (const auto& entry : kCodePages)
        if (language == entry.language) return entry.codePage;
    return kWesternCodePage;
}

int AnsiCodePage()
{
    return SelectedCodePage();
}

void SetAnsiCodePage(int codePage)
{
    SelectedCodePage() = codePage;
}

bool IsKnownCodePage(int codePage)
{
    return codePage == kUtf8CodePage || Converter(true).For(codePage) != nullptr;
}

void DecodeAnsiBySystem(std::string_view bytes, std::u16string& text, CodePageLosses& losses)
{
    thread_local Converter decoder(true);
    const iconv_t cd = decoder.For(AnsiCodePage());
    if (cd == nullptr) return DecodeAscii(bytes, text, losses);
    // A byte that does not begin a character, or a lead byte cut off at the
    // end, stands for one replacement character; decoding goes on after it.
    Convert(cd, bytes, text, [&losses](std::u16string& out, std::size_t offset) {
        out.push_back(u'\uFFFD');
        losses.Add(offset);
        return std::size_t{1};
    });
}

void EncodeAnsiBySystem(std::u16string_view text, std::string& bytes, CodePageLosses& losses)
{
    thread_local Converter encoder(false);
    const iconv_t cd = encoder.For(AnsiCodePage());
    if (cd == nullptr) return EncodeAscii(text, bytes, losses);
    const std::string_view utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    // One "?" for each code unit the code page lacks, as Windows writes it:
    // two for a character beyond the Basic Multilingual Plane, which counts
    // as one character lost.
    Convert(cd, utf16, bytes, [&losses, text](std::string& out, std::size_t offset) {
        out += '?';
        if (!IsSecondHalf(text, offset / 2)) losses.Add(offset);
        return std::size_t{2};
    });
}

}  // namespace platform
