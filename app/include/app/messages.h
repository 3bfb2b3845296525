// Every text that the dialog shows: its captions, the status line and the
// message boxes. The user guide quotes each message, and the release check
// reads them from kMessages.
#pragma once

#include <array>
#include <string_view>

// The window's caption and the application's title.
inline constexpr std::u16string_view kTitle = u"k318－点→点マーカ";

// ---------------------------------------------------------------------------
// Captions of the controls

// The marker kinds in the order of their radio items; the index of an item
// is the kind index of the settings file.
inline constexpr std::array<std::u16string_view, 7> kKindItems = {u"＊", u"○", u"・", u"＋",
                                                                  u"□",  u"△", u"×"};
inline constexpr std::u16string_view kCaptionKinds = u"点マーカの種類";
inline constexpr std::u16string_view kCaptionScale = u"倍　率：";
inline constexpr std::u16string_view kCaptionRestyle = u"選択した点マーカも変換する";
inline constexpr std::u16string_view kCaptionOk = u"ＯＫ (&Y)";
inline constexpr std::u16string_view kCaptionCancel = u"キャンセル (&N)";
// The status line's caption in the layout; showing the dialog empties it.
inline constexpr std::u16string_view kCaptionStatus = u"LabelM";

// ---------------------------------------------------------------------------
// The status line

// The phases of the conversion, in the order in which they are shown.
inline constexpr std::u16string_view kStatusRestyling = u"点マーカ変更中です";
inline constexpr std::u16string_view kStatusConverting = u"点→点マーカ変更中です";
inline constexpr std::u16string_view kStatusWriting = u"ファイル生成中です";
// While the exchange file could not be read at show.
inline constexpr std::u16string_view kStatusUnreadable =
    u"JWC_TEMP.TXT を読めません。ＯＫで読み直します";

// ---------------------------------------------------------------------------
// Message boxes

// At OK, when the exchange file still cannot be read.
inline constexpr std::u16string_view kWarningUnreadable =
    u"JWC_TEMP.TXT を読めません。\nファイルを変更せずに終了します。";
// After OK, when the answer could not be saved: the system's words for the
// cause stand between the two. The host finds the file as it wrote it.
inline constexpr std::u16string_view kWarningNotSaved =
    u"JWC_TEMP.TXT に変換結果を保存できませんでした。\n原因：";
inline constexpr std::u16string_view kWarningNotSavedEnd = u"\n図面は変更されません。";
// At OK, for a scale beyond the range of a double.
inline constexpr std::u16string_view kErrorScaleTooLarge = u"数値が大きすぎます。";

// Every message that the user can read in the status line or a message box.
inline constexpr std::array kMessages = {kStatusRestyling,    kStatusConverting,  kStatusWriting,
                                         kStatusUnreadable,   kWarningUnreadable, kWarningNotSaved,
                                         kWarningNotSavedEnd, kErrorScaleTooLarge};
