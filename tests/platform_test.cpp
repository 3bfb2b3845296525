/*
 * Checks the platform layer: decoding and splitting text, code pages and Unicode conversion,
 * encoding and saving files, reading large ones, starting programs and taking paths apart.
 * Conversions are compared with fixed bytes, with the system's own conversion or with the same
 * work done in one piece. The ANSI code page and the locale variables are state of the whole
 * process, so tests that depend on them hold a scope object that must stay alive until the last
 * check. Tests that touch files work in a TempDir of their own, which lets them count what is left
 * in it.
 */
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/language.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/save_file.h"
#include "platform/text_file.h"
#include "platform/utf8.h"
#include "support/scoped_state.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

namespace {

using platform::TextEncoding;

// Counts the direct entries of the folder, subfolders included, without going into them. The save
// tests use it to notice a temporary file that stayed behind.
std::size_t FileCount(const std::string& dir)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::u8string(dir.begin(), dir.end())))
        ++count;
    return count;
}

// Reading

TEST(ReadTextFile, DecodesByMarkOrTheAnsiCodePage)
{
    const CodePageScope japanese(932);
    const struct {
        const char* name;
        // Held as std::string because the UTF-16 cases contain zero bytes, which would end a C
        // string; those cases therefore state their length, such as 10 for a two-byte mark and
        // four units. Literals are split after an escape like \xFF where the next letter is a
        // hexadecimal digit, or it would be read as part of the escape.
        std::string bytes;
        const char* expected;
        // The encoding is reported too, since the text alone can't tell: an empty file counts as
        // ANSI, while one that holds just the UTF-8 mark is UTF-8 with empty text.
        TextEncoding encoding;
    } cases[] = {
        {"utf8", "\xEF\xBB\xBFhd\r\n図面ｱ😀", "hd\r\n図面ｱ😀", TextEncoding::Utf8},
        {"utf8 mark only", "\xEF\xBB\xBF", "", TextEncoding::Utf8},
        {"utf8 bad bytes",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b\xE3\x81",
         "a\uFFFDb\uFFFD", TextEncoding::Utf8},
        {"utf16le",
         std::string("\xFF\xFE"
                     "h\0"
                     "\xF3\x56"
                     "\x3D\xD8"
                     "\x00\xDE",
                     10),
         "h図😀", TextEncoding::Utf16LE},
        {"utf16be",
         std::string("\xFE\xFF"
                     "\0h"
                     "\x56\xF3"
                     "\xD8\x3D"
                     "\xDE\x00",
                     10),
         "h図😀", TextEncoding::Utf16BE},
        {"utf16 odd length",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\uFFFD", TextEncoding::Utf16LE},
        {"cp932", "hd\r\n\x90\x7D\x96\xCA \xB1\xB2 \x82\xA0", "hd\r\n図面 ｱｲ あ",
         TextEncoding::Ansi},
        {"cp932 bad trail byte", "a\x81 b", "a\uFFFD b", TextEncoding::Ansi},
        {"cp932 lead byte at the end", "ab\x82", "ab\uFFFD", TextEncoding::Ansi},
        {"empty", "", "", TextEncoding::Ansi},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.path() + "/in.txt", c.bytes);
        // A sequence that breaks off costs one U+FFFD and nothing after it: in "a\x81 b" the blank
        // can't be a second byte, so it stays. An odd last byte in UTF-16 is replaced in the same
        // way.
        const auto decoded = platform::ReadTextFile(dir.File("in.txt"));
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(U8(decoded->text), c.expected) << c.name;
        EXPECT_EQ(decoded->encoding, c.encoding) << c.name;
    }
}

TEST(ReadTextFile, FailsForWhatIsNotAReadableFile)
{
    TempDir dir;
    std::filesystem::create_directory(std::filesystem::path(dir.File("folder")));
    EXPECT_FALSE(platform::ReadTextFile(dir.File("missing.txt")));
    EXPECT_FALSE(platform::ReadTextFile(dir.File("folder")));
    EXPECT_FALSE(platform::ReadTextFile(dir.File("no-such-folder/in.txt")));
    // An empty path must come back as a failure like the others, not as an empty text.
    EXPECT_FALSE(platform::ReadTextFile(u""));
}

TEST(SplitLines, EndsLinesAtCrLfCrOrLf)
{
    // CR LF is one break, but CR CR LF is two and LF CR is two. A break ends a line instead of
    // separating two, so "a\r\n" is one line, and the empty text has none.
    const struct {
        std::u16string_view text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
        {u"a\r\n", {u"a"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
        {u"a\n\r", {u"a", u""}},
        {u"\r\n\r\n", {u"", u""}},
        {u"no end", {u"no end"}},
        {u"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SplitLines(c.text), c.lines) << U8(c.text);
    // Breaks are looked for four code units at a time: one at every place
    // in a block, among units just below and above the break characters.
    const std::u16string_view around = u"\x0C\t\x0E\x0B\u800Dx\x01";
    // Places 0 to 11 cover three blocks of four. The filler holds U+800D, whose low byte equals
    // CR, so a search that looked at single bytes would break the line there.
    for (std::size_t at = 0; at < 12; ++at) {
        std::u16string first;
        for (std::size_t i = 0; i < at; ++i) first += around[i % around.size()];
        for (const std::u16string_view lineBreak : {u"\r", u"\n", u"\r\n"}) {
            const std::u16string text = first + std::u16string(lineBreak) + u"\x0Cy";
            EXPECT_EQ(platform::SplitLines(text), (std::vector<std::u16string>{first, u"\x0Cy"}))
                << at;
        }
    }
}

// Code pages

TEST(CodePage, EncodesWhatItCanAndQuestionMarksTheRest)
{
    const CodePageScope japanese(932);
    EXPECT_EQ(platform::EncodeAnsi(u"hd 図面ｱ"), "hd \x90\x7D\x96\xCA\xB1");
    EXPECT_EQ(platform::EncodeAnsi(u"a한b"), "a?b");
    // The emoji is a surrogate pair and gives one "?" for each of its two units, whereas the lone
    // half in the next check gives one.
    EXPECT_EQ(platform::EncodeAnsi(u"a\U0001F600b"), "a??b");
    EXPECT_EQ(platform::EncodeAnsi(u"a\xD800"), "a?");
    EXPECT_EQ(platform::EncodeAnsi(u""), "");
}

TEST(CodePage, CountsWhatItCouldNotConvert)
{
    const CodePageScope japanese(932);
    platform::CodePageLosses decoded;
    // The offset counts bytes here: the first loss is the 0x81 at index 1, and the 0x82 at the end
    // is the second.
    EXPECT_EQ(platform::DecodeAnsi("a\x81 b\x82", decoded), u"a\uFFFD b\uFFFD");
    EXPECT_EQ((std::pair{decoded.count, decoded.firstOffset}),
              (std::pair<std::size_t, std::size_t>{2, 1}));

    // A character beyond the Basic Multilingual Plane is two "?" but one loss.
    platform::CodePageLosses encoded;
    // The offset counts UTF-16 units here. The pair fills units 1 and 2, and the place reported is
    // 2, that of its second half.
    EXPECT_EQ(platform::EncodeAnsi(u"a\U0001F600b한", encoded), "a??b?");
    EXPECT_EQ((std::pair{encoded.count, encoded.firstOffset}),
              (std::pair<std::size_t, std::size_t>{2, 2}));

    platform::CodePageLosses none;
    // One tally goes through both directions and must stay at zero for text that code page 932
    // holds in full.
    platform::EncodeAnsi(platform::DecodeAnsi("hd \x90\x7D", none), none);
    EXPECT_EQ(none.count, 0u);
}

TEST(CodePage, ConvertsLongTextsWhole)
{
    const CodePageScope japanese(932);
    std::u16string text;
    // Each round is five units and six bytes: two for the kanji and one each for the half-width
    // kana, "?", "a" and the "?" that stands in for U+FFFD. Decoding can't tell the two question
    // marks apart, so the expected text has both.
    for (int i = 0; i < 20000; ++i) text += u"点ﾏ?a\uFFFD";
    const std::string bytes = platform::EncodeAnsi(text);
    EXPECT_EQ(bytes.size(), 20000u * 6);
    std::u16string expected;
    for (int i = 0; i < 20000; ++i) expected += u"点ﾏ?a?";
    EXPECT_EQ(platform::DecodeAnsi(bytes), expected);
}

// The cases one by one and joined, so that lines of every kind meet.
template <class Text, std::size_t N>
std::vector<Text> EachAndJoined(const Text (&cases)[N])
{
    // The result has N + 1 texts, the last being the cases run together. The empty text is added
    // before the loop, which reads from the array, so appending to the last element never moves
    // what is being read.
    std::vector<Text> texts(std::begin(cases), std::end(cases));
    texts.push_back({});
    for (const Text& text : cases) texts.back() += text;
    return texts;
}

// Out stands first because it can't be deduced and callers have to name it: UTF-16 for decoding,
// bytes for encoding. The two sides differ in shape, as convert returns its text and bySystem
// fills one it is given.
template <class Out, class In, class Convert, class BySystem>
void ExpectAsTheSystem(const In& input, Convert convert, BySystem bySystem)
{
    // Each side has its own fresh tally; with a shared one, the losses of one conversion would
    // hide in those of the other.
    platform::CodePageLosses losses;
    platform::CodePageLosses systemLosses;
    Out system;
    bySystem(input, system, systemLosses);
    EXPECT_EQ(convert(input, losses), system);
    EXPECT_EQ(losses.count, systemLosses.count);
    EXPECT_EQ(losses.firstOffset, systemLosses.firstOffset);
}

// Lines of ASCII, and the ASCII that begins a line of other characters (in
// UTF-16 also the ASCII that ends it), skip the system's conversion;
// whatever the mix, the text and the count and place of what was lost must
// come out as from the system's conversion of the whole. Second bytes that
// look like ASCII ("\x83\x5C" is one character) stay with their first.
TEST(CodePage, AsciiConvertsAsTheSystemConvertsIt)
{
    const std::string decodeCases[] = {
        "hd\r\npt 1 2\r\n",
        "ch 0 0 1 0 \"\x90\x7D\x96\xCA \xB1\r\npt 1 2\r\n",
        "\x90\x7D\r\n\x96\xCA\n\xB1\rpt\r\n\x93\x5F",
        "a\x81 b\r\nc\xFF\r\n",
        "ab \x83\x5C cd \x95\x5C\x83\x5C ef\r\n\x83\x5C\\\r\n",
        "lone lead at the end\r\n\x82",
        "lead before CR LF\x82\r\nnext\r\n",
        "lead before CR\x82\rnext\x82\nlast",
        "\r\n\r\n\n\r\x90\x7D\r\r\n",
        "tab\tand \x7F control\x01\r\n",
        "",
    };
    const std::u16string encodeCases[] = {
        u"hd\r\npt 1 2\r\n",
        u"ch 0 0 1 0 \"図面 ｱ\r\npt 1 2\r\n",
        u"図\r\n面\nｱ\rpt\r\n点",
        u"a한b\r\nc\U0001F600d\r\n",
        u"ab ソ cd 表ソ ef\r\nソ\\\r\n",
        u"lone half\xD800\r\nnext\xDC00",
        u"café € \u00A0\n\u0080\r\n",
        u"",
    };
    // ASCII is looked for sixteen bytes at a time: a character beyond it at
    // every place of the first blocks.
    std::vector<std::string> decodeTexts = EachAndJoined(decodeCases);
    std::vector<std::u16string> encodeTexts = EachAndJoined(encodeCases);
    // Lengths 0 to 39 pass two whole blocks of sixteen and reach into a third, so the two-byte
    // character falls on each place of a block and also straddles the edges, as it does after 15
    // or 31 letters.
    for (std::size_t at = 0; at < 40; ++at) {
        decodeTexts.push_back(std::string(at, 'a') + "\x90\x7D" + "b\r\n");
        encodeTexts.push_back(std::u16string(at, u'a') + u"図b\r\n");
    }
    // The same inputs run under a page with two-byte characters and under one where each byte
    // stands alone, so a shortcut that assumed lead bytes would differ from the system in the
    // second round.
    for (const int codePage : {932, 1252}) {
        const CodePageScope scope(codePage);
        for (const std::string& bytes : decodeTexts) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + bytes);
            ExpectAsTheSystem<std::u16string>(
                bytes, [](auto in, auto& losses) { return platform::DecodeAnsi(in, losses); },
                platform::DecodeAnsiBySystem);
        }
        for (const std::u16string& text : encodeTexts) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + U8(text));
            ExpectAsTheSystem<std::string>(
                text, [](auto in, auto& losses) { return platform::EncodeAnsi(in, losses); },
                platform::EncodeAnsiBySystem);
        }
    }
}

TEST(CodePage, WesternCodePage)
{
    // The kanji has no place in this page and becomes "?", while the euro sign, which page 932
    // lacks, is the byte 0x80.
    const CodePageScope western(1252);
    EXPECT_EQ(platform::DecodeAnsi("caf\xE9 \x80"), u"café €");
    EXPECT_EQ(platform::EncodeAnsi(u"café €図"), "caf\xE9 \x80?");
}

#ifndef _WIN32
// Chinese needs the region as well as the language: CN and SG use 936, TW and HK use 950. A locale
// that matches no listed language falls back to 1252, and so do the empty name and the single
// letter "z", which is too short to hold a language code.
TEST(CodePage, FollowsTheLocaleLanguageAsWindowsDoes)
{
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {
        {"ja_JP.UTF-8", 932},
        {"ja", 932},
        {"ko_KR.UTF-8", 949},
        {"zh_CN.UTF-8", 936},
        {"zh_SG", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK", 950},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"bg_BG", 1251},
        {"pl_PL", 1250},
        {"el_GR", 1253},
        {"en_US.UTF-8", 1252},
        {"de_DE@euro", 1252},
        {"C", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"z", 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CodePageForLocale(c.locale), c.codePage) << c.locale;
}
#endif

// The language code must be exactly "ja", followed by the end of the name or by "_", "." or "@".
// "jav_ID" starts with the same two letters but is another language, and "j" ends too early.
TEST(Language, JapaneseForJapaneseLocalesOnly)
{
    using platform::Language;
    for (const char* locale : {"ja_JP.UTF-8", "ja", "ja_JP.eucJP", "ja.SJIS", "ja@x"})
        EXPECT_EQ(platform::LanguageOfLocale(locale), Language::Japanese) << locale;
    for (const char* locale : {"en_US.UTF-8", "C", "POSIX", "", "jav_ID", "j", "de_DE@euro"})
        EXPECT_EQ(platform::LanguageOfLocale(locale), Language::English) << locale;
}

#ifndef _WIN32
// The variables, set for one scope each and restored when it ends.
class LocaleVariables {
public:
    // Copies the values, because the pointer from getenv may stop being valid once a variable is
    // set. A variable that isn't set is kept as nullopt, apart from one that is set to nothing.
    LocaleVariables()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const char* value = std::getenv(kNames[i]);
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    // Puts each variable back to its saved value and removes those that weren't set before, so
    // later tests see the environment they started with.
    ~LocaleVariables()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) Set(kNames[i], saved_[i]);
    }
    // A copy would restore the variables a second time, possibly after someone else had set them.
    LocaleVariables(const LocaleVariables&) = delete;
    LocaleVariables& operator=(const LocaleVariables&) = delete;

    // Removing and setting to an empty string are kept apart, since the precedence test needs
    // both. This changes the whole process, so it must not run while another thread reads the
    // environment.
    static void Set(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    // Slot i belongs to kNames[i]; the constructor and the destructor rely on the same order.
    std::array<std::optional<std::string>, 3> saved_;
};

TEST(Language, FollowsTheLocaleOfMessagesByItsPrecedence)
{
    using platform::Language;
    // Must come before the first Set, or the values that it restores would be those of a test
    // case.
    const LocaleVariables scope;
    const struct {
        // LC_ALL wins over LC_MESSAGES, which wins over LANG. A variable set to an empty string
        // counts as not set, so two empty ones before a Japanese LANG give Japanese; with none set
        // the answer is English.
        std::optional<std::string> all, messages, lang;
        Language expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", Language::Japanese},
        {std::nullopt, "C", "ja_JP.UTF-8", Language::English},
        {std::nullopt, "ja_JP.UTF-8", "C", Language::Japanese},
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
        {"ja_JP.UTF-8", "C", std::nullopt, Language::Japanese},
        {"", "", "ja_JP.UTF-8", Language::Japanese},
        {std::nullopt, std::nullopt, std::nullopt, Language::English},
    };
    for (const auto& c : cases) {
        // Each case writes the three variables, even those it wants absent, so that nothing
        // carries over from the case before or from the machine.
        LocaleVariables::Set("LC_ALL", c.all);
        LocaleVariables::Set("LC_MESSAGES", c.messages);
        LocaleVariables::Set("LANG", c.lang);
        EXPECT_EQ(platform::UserLanguage(), c.expected)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}
#endif

// A large file is read a slice of lines at a time; the lines must come out
// as from the whole text, whatever falls on a slice's edge: a CR LF cut in
// two, a line longer than a slice, a multibyte character, a bad byte.
TEST(DecodeTextSlices, GiveTheLinesOfTheWholeTextAndWhereItLost)
{
    const CodePageScope japanese(932);
    // The fixed seed makes the same text in each run, so a failure can be repeated.
    std::mt19937 random(5);
    // U+FFFD is among the pieces as a real character. In the UTF-8 and UTF-16 files it decodes
    // properly and must not be counted as a loss.
    const std::u16string pieces[] = {u"pt 1 2", u"点ﾏ", u"", u"ch 0 0 3 0 \"図 面", u"\uFFFD"};
    const std::u16string breaks[] = {u"\r\n", u"\r", u"\n", u"\r\r\n", u"\n\r"};
    std::u16string body;
    while (body.size() < 150000) {
        body += pieces[random() % std::size(pieces)];
        if (random() % 4 == 0) body += breaks[random() % std::size(breaks)];
    }
    // The second prefix puts CR at unit 32767 and LF at unit 32768, on either side of a power of
    // two. The third has no break, so the first line is at least 70000 units long.
    const std::u16string prefixes[] = {u"", std::u16string(32767, u'x') + u"\r\n",
                                       std::u16string(70000, u'y')};
    // The code page 932 text ends in a lead byte without its second byte,
    // which does not decode, on the last line.
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each returns the
        // complete file, with its mark where the encoding has one.
        std::string (*encode)(const std::u16string&);
        std::size_t undecodedBytes;
    } encodings[] = {
        {"utf8", [](const std::u16string& t) { return "\xEF\xBB\xBF" + platform::Utf16ToUtf8(t); },
         0},
        {"cp932", [](const std::u16string& t) { return platform::EncodeAnsi(t) + "\x82"; }, 1},
        {"utf16",
         [](const std::u16string& t) {
             std::string bytes = "\xFF\xFE";
             // Writes the low byte first, to agree with the FF FE mark.
             for (const char16_t c : t)
                 bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
             return bytes;
         },
         0},
    };
    TempDir dir;
    for (const auto& encoding : encodings) {
        for (const std::u16string& prefix : prefixes) {
            SCOPED_TRACE(std::string(encoding.name) + ", prefix of " +
                         std::to_string(prefix.size()));
            const std::string bytes = encoding.encode(prefix + body);
            WriteBytes(U8(dir.File("big.txt")), bytes);
            std::vector<std::u16string> lines;
            // Has to exist before the decoding starts, as it reports what was lost since it was
            // made.
            const platform::TextLossTally tally;
            const platform::TextEncoding read =
                platform::DecodeTextSlices(bytes, [&lines](std::u16string_view slice) {
                    // Each line is copied into its own string, since a view into the slice need
                    // not be valid after the callback returns.
                    platform::ForEachLine(
                        slice, [&lines](std::u16string_view line) { lines.emplace_back(line); });
                });
            // Taken before the file is read a second time below, so that losses of that read can't
            // enter these numbers.
            const platform::TextLosses losses = tally.losses();
            const auto whole = platform::ReadTextFile(dir.File("big.txt"));
            ASSERT_TRUE(whole);
            EXPECT_EQ(read, whole->encoding);
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both lists, well over
            // 100000 units, on a failure.
            EXPECT_TRUE(lines == platform::SplitLines(whole->text));
            EXPECT_EQ(losses.undecodedBytes, encoding.undecodedBytes);
            // Line numbers start at 1 and the bad byte stands at the very end, so its line number
            // equals the number of lines; 0 means that nothing was lost.
            EXPECT_EQ(losses.firstUndecodedLine, encoding.undecodedBytes > 0 ? lines.size() : 0);
        }
    }
}

// UTF-8 and UTF-16

TEST(Unicode, DecodesUtf8AndReplacesEachBadSequence)
{
    // A lead byte and the continuation bytes that belong to it are replaced together: the three
    // bytes E0 80 AF give one U+FFFD. C0 can't begin a sequence, so C0 and AF are two bad bytes
    // and give two.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ascii", "pt 1 2", u"pt 1 2"},
        {"two, three and four bytes", "\xC3\xA9\xE7\x82\xB9\xF0\xA9\xB8\xBD",
         u"\u00E9\u70B9\U00029E3D"},
        {"lead byte that begins nothing",
         "a\xC0\xAF"
         "b",
         u"a\uFFFD\uFFFDb"},
        {"lone continuation byte", "\x80", u"\uFFFD"},
        {"overlong form", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"cut short by another character",
         "\xE3\x81"
         "a",
         u"\uFFFDa"},
        {"cut short by the end", "a\xF0\xA9\xB8", u"a\uFFFD"},
        {"long ASCII runs around others",
         "0123456789abcdef\xE7\x82\xB9"
         "01234567\xFF"
         "0123456789",
         u"0123456789abcdef\u70B9"
         u"01234567\uFFFD"
         u"0123456789"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.bytes), c.text) << c.name;
}

// A console writer decodes UTF-8 that arrives in parts: a character cut
// between two parts waits for its rest, and nothing else does.
TEST(Unicode, CompleteUtf8LengthKeepsOnlyACutCharacterBack)
{
    // The characters end at bytes 1, 4 and 8, so a cut at 3 keeps two bytes of the second
    // character back and gives 1, and a cut at 7 gives 4.
    const std::string text = "a点\xF0\x9F\x98\x80";  // one, three and four bytes
    const struct {
        std::size_t cut, complete;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::CompleteUtf8Length(std::string_view(text).substr(0, c.cut)), c.complete)
            << c.cut;
    // Bytes that no more bytes can complete go on, to be replaced.
    for (const char* bad : {"\x80", "a\x80\x80\x80\x80", "\xFF", "\xE7\x82\xB9\xB9"})
        EXPECT_EQ(platform::CompleteUtf8Length(bad), std::strlen(bad)) << bad;
}

// A Linux file name is any run of bytes, so those that aren't valid UTF-8 must still come back
// unchanged, or the file could no longer be opened. The last name is the hard one: U+10080 is the
// pair D800 DC80, followed by a stray byte 0x80 that has to stay distinct from that second half.
TEST(Unicode, LinuxNamesSurviveTheWayThroughUtf16)
{
    const std::string names[] = {
        "JWC_TEMP.TXT",
        "\xE5\x9B\xB3\xE9\x9D\xA2.txt",  // UTF-8
        "sel\xFF\xFE.txt",               // bytes that begin nothing
        "\x90\x7D\x96\xCA.txt",          // code page 932
        "a\xC0\xAF\xE0\x80\xAF\xED\xA0\x80"
        "b",                     // overlong forms, an encoded surrogate
        "cut \xE3\x81",          // a sequence cut short
        "\xF0\x90\x82\x80\x80",  // U+10080, whose second half looks escaped
    };
    for (const std::string& name : names)
        EXPECT_EQ(platform::PathBytes(platform::PathFromBytes(name)), name) << name;
    // The round trip alone would also pass if each byte were carried over separately; this makes
    // sure that valid UTF-8 becomes the real characters.
    EXPECT_EQ(platform::PathFromBytes("\xE5\x9B\xB3\xF0\x90\x82\x80"), u"図\U00010080");
}

TEST(Unicode, EncodesUtf16AsUtf8AndReplacesLoneSurrogates)
{
    const struct {
        const char* name;
        // The low half followed by the high half is no pair in that order, so each is replaced on
        // its own. A replacement takes three bytes.
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"ascii", u"pt 1 2", "pt 1 2"},
        {"two, three and four bytes", u"\u00E9\u70B9\U00029E3D",
         "\xC3\xA9\xE7\x82\xB9\xF0\xA9\xB8\xBD"},
        {"lone high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD"},
        {"high surrogate before another character",
         u"\xD800"
         u"a",
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"long ASCII runs around others",
         u"0123456789abcdef\u70B9"
         u"0123456\U00029E3D"
         u"0123456789",
         "0123456789abcdef\xE7\x82\xB9"
         "0123456\xF0\xA9\xB8\xBD"
         "0123456789"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(c.text), c.bytes) << c.name;
        // The length worked out in advance must match the encoded bytes, replacements included:
        // "a" with a lone half is 1 + 3 = 4.
        EXPECT_EQ(platform::Utf8Length(c.text), c.bytes.size()) << c.name;
    }
}

// Writing

TEST(EncodeLines, EndsEveryLineWithCrLf)
{
    const CodePageScope japanese(932);
    // The count of 3 leaves out the fourth line, whose text would show if the list's own size were
    // used. A count of 0 still writes the mark in UTF-8, but gives no bytes at all in the code
    // page.
    const std::vector<std::u16string> lines = {u"hd", u"点", u"", u"unused"};
    const platform::LineAt line = platform::LinesOf(lines);
    EXPECT_EQ(platform::EncodeLines(line, 3, true), "\xEF\xBB\xBFhd\r\n点\r\n\r\n");
    EXPECT_EQ(platform::EncodeLines(line, 3, false), "hd\r\n\x93\x5F\r\n\r\n");
    EXPECT_EQ(platform::EncodeLines(line, 0, true), "\xEF\xBB\xBF");
    EXPECT_EQ(platform::EncodeLines(line, 0, false), "");
}

// A line kept as bytes is ASCII, which UTF-8 and the code pages that keep
// ASCII take as it stands; one that gives ASCII other bytes converts it.
TEST(EncodeLines, WritesLinesOfAsciiAsTheirBytes)
{
    // Even lines come as bytes and odd ones as UTF-16, so three lines switch from one form to the
    // other and back.
    const platform::LineAt line = [](std::size_t i) -> platform::LineText {
        if (i % 2 == 0) return std::string_view("pt 1 2");
        return std::u16string_view(u"ch \"点");
    };
    {
        const CodePageScope japanese(932);
        EXPECT_EQ(platform::EncodeLines(line, 3, false), "pt 1 2\r\nch \"\x93\x5F\r\npt 1 2\r\n");
        EXPECT_EQ(platform::EncodeLines(line, 3, true),
                  "\xEF\xBB\xBFpt 1 2\r\nch \"点\r\npt 1 2\r\n");
    }
    // Not each system has this page; the checks for 932 above have already run by then.
    if (!platform::IsKnownCodePage(500)) GTEST_SKIP() << "no EBCDIC code page here";
    const CodePageScope ebcdic(500);
    EXPECT_EQ(platform::EncodeLines(line, 1, false), platform::EncodeAnsi(u"pt 1 2\r\n"));
    // Makes the check before it mean something: if page 500 left ASCII as it is, writing the bytes
    // unconverted would pass there too.
    EXPECT_NE(platform::EncodeLines(line, 1, false), "pt 1 2\r\n");
}

// A large answer is encoded in parts; the parts must join up exactly.
TEST(EncodeLines, EncodesLargeAnswersAsOneText)
{
    const CodePageScope japanese(932);
    std::vector<std::u16string> lines;
    std::u16string joined;
    for (int i = 0; i < 40000; ++i) {
        // The length changes with i % 7, so the edges between parts don't keep falling on the same
        // place in a line. The lines add up to roughly 760000 units.
        lines.push_back(u"ch 1 2 3 0 \"点ﾏ" +
                        std::u16string(static_cast<std::size_t>(i % 7), u'x'));
        joined += lines.back() + u"\r\n";
    }
    EXPECT_EQ(platform::EncodeLines(platform::LinesOf(lines), lines.size(), false),
              platform::EncodeAnsi(joined));
    EXPECT_EQ(platform::EncodeLines(platform::LinesOf(lines), lines.size(), true),
              "\xEF\xBB\xBF" + platform::Utf16ToUtf8(joined));
}

// Hands over the bytes in a single put and returns its result, so a failed write makes the save
// fail. The lambda holds a view, so the bytes must live until the call is done.
platform::SaveResult Save(const std::u16string& path, std::string_view bytes)
{
    return platform::SaveFile(path, [bytes](const platform::ByteSink& put) { return put(bytes); });
}

TEST(SaveFile, WritesAndReplacesInOneStep)
{
    TempDir dir;
    const std::u16string path = dir.File("out 点.txt");
    ASSERT_TRUE(Save(path, "first"));
    EXPECT_EQ(ReadBytes(dir.path() + "/out 点.txt"), "first");
    // The length is given because the text has a zero byte in the middle, which must reach the
    // file like any other.
    ASSERT_TRUE(Save(path, std::string_view("x\0y", 3)));
    EXPECT_EQ(ReadBytes(dir.path() + "/out 点.txt"), std::string("x\0y", 3));
    ASSERT_TRUE(Save(path, ""));
    EXPECT_EQ(ReadBytes(dir.path() + "/out 点.txt"), "");
    // Three saves to one name leave one entry: the file itself, with no temporary beside it.
    EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(SaveFile, FailsWithoutLeavingATemporaryFile)
{
    TempDir dir;
    std::filesystem::create_directory(std::filesystem::path(dir.File("folder")));
    // The failures differ in kind: no folder to write in, a folder where the file should go, and
    // no name at all.
    EXPECT_FALSE(Save(dir.File("no-such-folder/out.txt"), "x"));
    EXPECT_FALSE(Save(dir.File("folder"), "x"));
    EXPECT_FALSE(Save(u"", "x"));
    // The one entry is the folder created above, which the second attempt must not have replaced.
    EXPECT_EQ(FileCount(dir.path()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(dir.File("folder"))));
}

// Large files come through a view of the system's cache on Windows: the
// bytes whole up to the last one past a page, a copy that outlives the
// first, two readers at once, and nothing left behind that would keep the
// file from being replaced or deleted.
TEST(ReadFileBytes, GivesLargeFilesWholeAndLetsThemGo)
{
    TempDir dir;
    // 3145851 bytes: the extra 123 end the file inside a page, so a length rounded to whole pages
    // would show. Random content reveals a block that is repeated or out of place.
    std::string bytes(3 * (1 << 20) + 123, '\0');
    std::mt19937 random(1);
    for (char& c : bytes) c = static_cast<char>(random());
    WriteBytes(dir.path() + "/big.bin", bytes);
    {
        std::optional<platform::FileBytes> first = platform::ReadFileBytes(dir.File("big.bin"));
        const std::optional<platform::FileBytes> second =
            platform::ReadFileBytes(dir.File("big.bin"));
        ASSERT_TRUE(first && second);
        // The source is destroyed right after the move, so the bytes must now belong to kept; if
        // the emptied object still released them, the view checked below would be gone.
        const platform::FileBytes kept = std::move(*first);
        first.reset();
        EXPECT_TRUE(kept.view() == bytes);
        EXPECT_TRUE(second->view() == bytes);
    }
    // Comes after the block on purpose: the readers have ended there, and on Windows a view still
    // open would stop the replacement and the deletion.
    ASSERT_TRUE(Save(dir.File("big.bin"), "replaced"));
    EXPECT_EQ(ReadBytes(dir.path() + "/big.bin"), "replaced");
    EXPECT_TRUE(platform::EraseFile(dir.File("big.bin")));
}

TEST(TextFile, LinesSurviveAWriteAndARead)
{
    const CodePageScope japanese(932);
    const std::vector<std::u16string> lines = {u"hd", u"ch 1.5 -2 1 0 \"図面ｱ", u"", u"pt 0 0"};
    TempDir dir;
    for (const bool utf8 : {true, false}) {
        ASSERT_TRUE(
            Save(dir.File("t.txt"), platform::EncodeLines(platform::LinesOf(lines), 4, utf8)));
        // The reader isn't told how the file was written. It has to find UTF-8 by the mark and
        // take the file without one as ANSI.
        const auto decoded = platform::ReadTextFile(dir.File("t.txt"));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->encoding, utf8 ? TextEncoding::Utf8 : TextEncoding::Ansi);
        // The empty line in the middle survives, and the CR LF after the last line doesn't add a
        // fifth.
        EXPECT_EQ(platform::SplitLines(decoded->text), lines);
    }
}

// Program

TEST(ProgramPath, NamesTheRunningProgram)
{
    const std::u16string path = platform::ProgramPath();
    // The stem drops ".exe", so one expected name serves both systems. It is the name of the test
    // program and has to change with it.
    const std::u16string name = std::filesystem::path(path).stem().u16string();
    EXPECT_EQ(name, u"platform_tests");
    EXPECT_TRUE(platform::IsRegularFile(path));
}

// Each argument reaches the child as it was, whatever the system does to
// hand it over: Windows joins them into one command line that the child
// splits again, where blanks, quotes and backslashes before a quote mean
// something.
TEST(RunProgram, HandsOverEveryArgumentAsItIsAndGivesBackTheStatus)
{
    // The helper program must lie in the same folder as the test program, whatever the current
    // folder is.
    const std::u16string beside = platform::FolderOf(platform::ProgramPath());
#ifdef _WIN32
    const std::u16string child = beside + u"argument-echo.exe";
#else
    const std::u16string child = beside + u"argument-echo";
#endif
    TempDir dir;
    const std::u16string echoed = dir.File("echoed");
    // Each one catches a different mistake: an empty argument can vanish, a backslash at the end
    // can swallow a closing quote, and "%PATH%" or "$HOME" would be expanded if a shell came
    // between.
    const std::vector<std::u16string> arguments = {
        u"plain",     u"two words",   u"",         u"a \"quoted\" word",  u"trailing\\", u"\\\\\"",
        u"tab\there", u"点→点マーカ", u"--answer", u"& | > %PATH% $HOME",
    };
    // The child takes its first argument as the file to write to, so that one isn't part of the
    // expected text.
    std::vector<std::u16string> all = {echoed};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const platform::ProgramEnd end = platform::RunProgram(child, all);
    ASSERT_TRUE(end.started) << end.cause;
    // The child ends with 7, a status that neither success nor a common failure would give by
    // chance.
    EXPECT_EQ(end.exitCode, 7);
    std::string expected;
    // A zero byte closes each argument, so an empty one and the border between two remain visible,
    // which blanks or line ends would blur.
    for (const std::u16string& argument : arguments) expected += U8(argument) + '\0';
    EXPECT_EQ(ReadBytes(U8(echoed)), expected);
}

TEST(RunProgram, SaysWhyAProgramThatIsNotThereDidNotStart)
{
    TempDir dir;
    const platform::ProgramEnd end = platform::RunProgram(dir.File("no-such-program"), {});
    // A start that fails is reported in the result with a cause in words. The wording comes from
    // elsewhere, so the test asks just that there is some.
    EXPECT_FALSE(end.started);
    EXPECT_FALSE(end.cause.empty());
}

}  // namespace

// Paths

TEST(Path, FolderAndExtensionOfTheSystemsPathForms)
{
    struct Case {
        // The folder keeps its last separator, so folder and name join without adding one. A dot
        // counts as the start of an extension only within the name: "/opt/k318.d/k318" has none
        // and gains ".dat", while in "k318.tar.exe" the last part alone is replaced.
        std::u16string_view path, folder, withDat;
    };
    const Case cases[] = {
        {u"k318.exe", u"", u"k318.dat"},
        {u"k318", u"", u"k318.dat"},
        {u"/opt/k318/k318.exe", u"/opt/k318/", u"/opt/k318/k318.dat"},
        {u"/opt/k318.d/k318", u"/opt/k318.d/", u"/opt/k318.d/k318.dat"},
        {u"/opt/k318/.k318", u"/opt/k318/", u"/opt/k318/.dat"},
        {u"/opt/k318/", u"/opt/k318/", u"/opt/k318/.dat"},
        {u"/k318.tar.exe", u"/", u"/k318.tar.dat"},
#ifdef _WIN32
        {u"C:\\k318\\k318.exe", u"C:\\k318\\", u"C:\\k318\\k318.dat"},
        {u"C:/k318.d/k318", u"C:/k318.d/", u"C:/k318.d/k318.dat"},
        {u"C:\\k318/sub\\k318.exe", u"C:\\k318/sub\\", u"C:\\k318/sub\\k318.dat"},
        {u"C:k318.exe", u"C:", u"C:k318.dat"},
        {u"\\\\server\\share\\k318.exe", u"\\\\server\\share\\", u"\\\\server\\share\\k318.dat"},
        {u"\\\\?\\C:\\k318.d\\k318", u"\\\\?\\C:\\k318.d\\", u"\\\\?\\C:\\k318.d\\k318.dat"},
#else
        // A backslash is an ordinary character of a Linux name.
        {u"/opt/a\\b\\k318", u"/opt/", u"/opt/a\\b\\k318.dat"},
        {u"C:k318.exe", u"", u"C:k318.dat"},
#endif
    };
    for (const Case& c : cases) {
        const std::string name = platform::Utf16ToUtf8(c.path);
        EXPECT_EQ(platform::FolderOf(c.path), c.folder) << name;
        // The name begins where the folder ends, so the two functions must agree: for
        // "/opt/k318/k318.exe" the folder has 10 characters and the name starts at index 10.
        EXPECT_EQ(platform::FileNameStart(c.path), c.folder.size()) << name;
        EXPECT_EQ(platform::WithExtension(c.path, u".dat"), c.withDat) << name;
    }
}
