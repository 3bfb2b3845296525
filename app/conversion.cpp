#include "app/conversion.h"

#include "app/messages.h"
#include "exchange/tool.h"
#include "util/my_func.h"
#include "util/tolerance.h"

#include <algorithm>

namespace {

std::size_t Size(int32_t count)
{
    return static_cast<std::size_t>(count);
}

void RestyleMarkers(TJGdata& jg, const MarkerChoice& choice)
{
    for (int32_t k = 0; k < jg.EntMarkN; ++k) {
        TJwwEntMark& mark = jg.EntMark[Size(k)];
        mark.bai = choice.scale;
        mark.cod = choice.code;
    }
}

// Grown once to exactly `length`: a resize alone would double the array,
// and the order list of a million entities would take twice its memory.
template <class Record>
void GrowTo(std::vector<Record>& records, int32_t length)
{
    records.reserve(Size(length));
    records.resize(Size(length));
}

void AppendMarkersForPoints(TJGdata& jg, const MarkerChoice& choice)
{
    const int32_t m0 = jg.EntMarkN, n0 = jg.EntN, p = jg.EntPntN;
    jg.EntMarkN = m0 + p;
    GrowTo(jg.EntMark, m0 + p);
    jg.EntN = n0 + p;
    GrowTo(jg.EntNo, n0 + p);
    for (int32_t j = 0; j < p; ++j) {
        const TJwwEntPnt& point = jg.EntPnt[Size(j)];
        TJwwEntMark& mark = jg.EntMark[Size(m0 + j)];
        mark.att = point.att;
        mark.px = point.px;
        mark.py = point.py;
        mark.bai = choice.scale;
        mark.ang = 0.0;
        mark.cod = choice.code;
        jg.EntNo[Size(n0 + j)] = TJwwEntNo{jww::kKindMark, m0 + j};
    }
}

// The withdrawn entries stay in the list as kind 0, which every consumer
// skips; only the entries that were there before the markers are looked at.
void WithdrawPoints(TJGdata& jg, int32_t entriesBefore)
{
    jg.EntPntN = 0;
    std::vector<TJwwEntPnt>().swap(jg.EntPnt);
    for (int32_t i = 0; i < entriesBefore; ++i) {
        TJwwEntNo& entry = jg.EntNo[Size(i)];
        if (entry.yn == jww::kKindPoint) entry.yn = jww::kKindRemoved;
    }
}

// A character of a number pasted in full width: the IME is off in the box,
// but the clipboard brings what it holds.
char16_t AsciiForm(char16_t c)
{
    if (c >= u'０' && c <= u'９') return static_cast<char16_t>(u'0' + (c - u'０'));
    switch (c) {
        case u'．':
            return u'.';
        case u'－':
            return u'-';
        case u'＋':
            return u'+';
        case u'ｅ':
            return u'e';
        case u'Ｅ':
            return u'E';
        default:
            return c;
    }
}

}  // namespace

int32_t MarkerCode(int32_t kindIndex)
{
    return ~kindIndex;
}

std::u16string ScaleTextAsAscii(std::u16string_view text)
{
    constexpr std::u16string_view kBlanks = u" \t\u3000";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos) return {};
    const std::u16string_view number =
        text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    std::u16string ascii(number.size(), u'\0');
    std::ranges::transform(number, ascii.begin(), AsciiForm);
    return ascii;
}

std::optional<std::u16string> NormalizeScale(std::u16string_view text)
{
    const double scale = TextToReal(ScaleTextAsAscii(text));
    if (!ExceedsTolerance(scale)) return std::nullopt;
    std::u16string normalized = RealToText(scale);
    // Rounding to 15 digits can carry a value next to the largest double past
    // it; the conversion reads the text again, so it must read back.
    TextToReal(normalized);
    return normalized;
}

ConversionReport ReplacePointsWithMarkers(TJGdata& jg, const MarkerChoice& choice,
                                          const StatusSink& status)
{
    ConversionReport report;
    if (choice.restyle) {
        status(kStatusRestyling);
        RestyleMarkers(jg, choice);
        report.markersRestyled = jg.EntMarkN;
    }
    status(kStatusConverting);
    const int32_t entriesBefore = jg.EntN;
    report.pointsConverted = jg.EntPntN;
    AppendMarkersForPoints(jg, choice);
    WithdrawPoints(jg, entriesBefore);
    return report;
}

platform::SaveResult SaveAnswer(const TJGdata& jg, const std::u16string& file)
{
    return platform::SaveFile(file, [&jg](const platform::ByteSink& put) {
        return jg.t_Mem.WriteTo(jg.t_Mem.size(), jg.MojiCode, put);
    });
}

void WriteAnswer(TJGdata& jg, const std::u16string& exchangeFile, const StatusSink& status,
                 ConversionReport& report)
{
    const bool composed = jww::ComposeAnswer(jg);
    status(kStatusWriting);
    if (!composed) {
        if (jg.SaveTempFile(exchangeFile)) report.linesWritten = 1;
        return;
    }
    const platform::SaveResult saved = SaveAnswer(jg, exchangeFile);
    if (saved)
        report.linesWritten = jg.t_MemN;
    else
        report.saveError = saved.error;
}

ConversionReport ConvertPointsToMarkers(TJGdata& jg, const MarkerChoice& choice,
                                        const std::u16string& exchangeFile,
                                        const StatusSink& status)
{
    ConversionReport report = ReplacePointsWithMarkers(jg, choice, status);
    WriteAnswer(jg, exchangeFile, status, report);
    return report;
}
