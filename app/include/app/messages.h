// Every text that the tool shows: the dialog's captions, its status line and
// its message boxes, and the messages of the command-line converter in
// English and Japanese. The user guide quotes each message, and the release check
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
    u"JWC_TEMP.TXT を読めません。ＯＫで読み直します。";

// At OK, for a scale that does not read as a number above the tolerance.
inline constexpr std::u16string_view kStatusScaleRefused =
    u"倍率には 0 より大きい数値を入力してください。";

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

// At OK, when the selection holds entities that the answer cannot carry:
// the lead, one line per kind with its count (kLossNames), and the question.
inline constexpr std::u16string_view kQuestionLossesLead =
    u"次の図形は結果に含められないため、変換すると図面から消えます。";
inline constexpr std::u16string_view kQuestionLossesAsk = u"変換を続けますか？";

// A message as the user reads it: its text, or the two texts between which
// the system's words for a cause stand.
struct ShownMessage {
    std::u16string_view text;
    std::u16string_view afterCause = {};
};

// Every message that the user can read in the status line or a message box.
inline constexpr ShownMessage kMessages[] = {
    {kStatusRestyling},
    {kStatusConverting},
    {kStatusWriting},
    {kStatusUnreadable},
    {kStatusScaleRefused},
    {kWarningUnreadable},
    {kWarningNotSaved, kWarningNotSavedEnd},
    {kErrorScaleTooLarge},
    {kQuestionLossesLead},
    {kQuestionLossesAsk},
};

// ---------------------------------------------------------------------------
// The command-line converter, k318-convert

// A text of the converter in both of its languages, UTF-8. Each "{}" stands
// for a value, the first for the first value given, and so on.
struct CliText {
    std::string_view english;
    std::string_view japanese;
};

inline constexpr CliText kCliUsage = {
    "usage: k318-convert [--kind I] [--scale TEXT] [--restyle | --no-restyle]\n"
    "                    [--refuse-losses] [--ansi-codepage N] [--threads N]\n"
    "                    [-o OUT] [FILE]\n"
    "\n"
    "Turns every point of the selection in FILE (default: JWC_TEMP.TXT in the\n"
    "current folder) into a point marker and writes the answer for the host to\n"
    "OUT (default: FILE), in the encoding in which FILE arrived.\n"
    "\n"
    "  --kind I            marker kind: 0 * 1 o 2 . 3 + 4 square 5 triangle 6 x,\n"
    "                      -1 for none (marker code 0); default 2\n"
    "  --scale TEXT        marker scale, a number above 1e-10; default 1\n"
    "  --restyle           also give the selected point markers the kind and\n"
    "                      scale (default)\n"
    "  --no-restyle        leave the selected point markers as they are\n"
    "  --refuse-losses     write nothing and exit with 3 when the answer cannot\n"
    "                      carry all of the selection (block insertions, shapes\n"
    "                      of no size)\n"
    "  --ansi-codepage N   code page of files without a byte-order mark;\n"
    "                      default: the system's\n"
    "  --threads N         threads that share the work of a large selection,\n"
    "                      1 to 64; default: the processor's cores\n"
    "  -o OUT              where to write the answer; a pipe, a device or an\n"
    "                      open descriptor (/dev/stdout, /dev/fd/N) is written\n"
    "                      into, a file replaced in one step\n"
    "  --help              show this text\n"
    "  --version           show the program's name and version\n"
    "\n"
    "FILE - reads the selection from standard input, OUT - writes the answer\n"
    "to standard output. Bytes that do not decode in the code page, characters\n"
    "that it cannot hold and entities that the answer cannot carry are counted\n"
    "in warnings.\n"
    "\n"
    "Exit status: 0 done, 1 the answer could not be written (a file that was to\n"
    "be replaced is left as it was), 2 bad arguments or an unreadable FILE or\n"
    "standard input, 3 entities that the answer cannot carry, with\n"
    "--refuse-losses (nothing is written after 2 or 3).\n",

    "使い方: k318-convert [--kind I] [--scale TEXT] [--restyle | --no-restyle]\n"
    "                     [--refuse-losses] [--ansi-codepage N] [--threads N]\n"
    "                     [-o OUT] [FILE]\n"
    "\n"
    "FILE（省略時はカレント フォルダーの JWC_TEMP.TXT）の選択範囲にある点を\n"
    "すべて点マーカに置き換え、CAD プログラムに返す結果を OUT（省略時は FILE）に\n"
    "FILE と同じ文字コードで書き出します。\n"
    "\n"
    "  --kind I            点マーカの種類: 0 ＊  1 ○  2 ・  3 ＋  4 □  5 △  6 ×、\n"
    "                      -1 は種類なし（コード 0）。省略時は 2\n"
    "  --scale TEXT        点マーカの倍率。0 より大きい数値。省略時は 1\n"
    "  --restyle           選択範囲の点マーカも同じ種類と倍率にする（省略時）\n"
    "  --no-restyle        選択範囲の点マーカは元のままにする\n"
    "  --refuse-losses     結果に含められない図形（ブロック、大きさのない図形）が\n"
    "                      あるときは何も書き出さず、終了コード 3 で終わる\n"
    "  --ansi-codepage N   バイト順マークのないファイルのコード ページ。\n"
    "                      省略時はシステムのもの\n"
    "  --threads N         大きな選択範囲の処理を分けるスレッドの数。1 から 64。\n"
    "                      省略時はプロセッサのコア数\n"
    "  -o OUT              結果の書き出し先。パイプ、デバイス、開いている記述子\n"
    "                      （/dev/stdout、/dev/fd/N）にはそのまま書き込み、\n"
    "                      ファイルは一度に置き換える\n"
    "  --help              この説明を表示する\n"
    "  --version           プログラムの名前とバージョンを表示する\n"
    "\n"
    "FILE に - を指定すると選択範囲を標準入力から読み、OUT に - を指定すると\n"
    "結果を標準出力に書き出します。コード ページで読めなかったバイト、\n"
    "表せなかった文字、結果に含められない図形は、警告で数を知らせます。\n"
    "\n"
    "終了コード: 0 完了、1 結果を書き出せなかった（置き換えるはずのファイルは\n"
    "元のまま）、2 引数の誤りか FILE または標準入力を読めない、3 --refuse-losses\n"
    "の指定があり結果に含められない図形があった（2 と 3 のときは何も書き出しません）。\n",
};

// Arguments
inline constexpr CliText kCliNeedsValue = {"option {} needs a value",
                                           "オプション {} には値が必要です"};
inline constexpr CliText kCliBadKind = {"kind \"{}\" is not {} to {}",
                                        "種類「{}」は {} から {} の数ではありません"};
inline constexpr CliText kCliBadCodePageNumber = {
    "code page \"{}\" is not 1 to 65535", "コード ページ「{}」は 1 から 65535 の数ではありません"};
inline constexpr CliText kCliBadThreads = {"threads \"{}\" is not 1 to 64",
                                           "スレッド数「{}」は 1 から 64 の数ではありません"};
inline constexpr CliText kCliUnknownOption = {"unknown option {}", "不明なオプション {}"};
inline constexpr CliText kCliSecondFile = {"more than one FILE: {}",
                                           "FILE は 1 つだけ指定できます: {}"};
inline constexpr CliText kCliTryHelp = {"try k318-convert --help",
                                        "k318-convert --help で使い方を表示します"};
inline constexpr CliText kCliBadScale = {"scale \"{}\" is not a number above 1e-10",
                                         "倍率「{}」は 0 より大きい数値ではありません"};
inline constexpr CliText kCliScaleTooLarge = {"scale \"{}\" is too large",
                                              "倍率「{}」は大きすぎます"};
inline constexpr CliText kCliCodePageUnavailable = {
    "code page {} is not available on this system for exchange files",
    "コード ページ {} は、このシステムでは受け渡しのファイルに使えません"};

// The selection
inline constexpr CliText kCliNoSuchFile = {"no such file: {}", "ファイルがありません: {}"};
inline constexpr CliText kCliFolder = {"{} is a folder, not a file",
                                       "{} はフォルダーです。ファイルを指定してください"};
inline constexpr CliText kCliFifo = {
    "{} is a FIFO, not a file (- reads standard input)",
    "{} は FIFO です。ファイルを指定してください（- で標準入力から読みます）"};
inline constexpr CliText kCliDevice = {"{} is a device, not a file",
                                       "{} はデバイスです。ファイルを指定してください"};
inline constexpr CliText kCliNotAFile = {"{} is not a file", "{} はファイルではありません"};
inline constexpr CliText kCliCannotReadInput = {"cannot read standard input: {}",
                                                "標準入力を読めません: {}"};
inline constexpr CliText kCliCannotRead = {"cannot read {}", "{} を読めません"};

// What the answer cannot carry: the warning, and the refusal under
// --refuse-losses. The value is a list of counts by kLossNames.
inline constexpr CliText kCliLossWarning = {
    "warning: the answer cannot carry {}; they will be gone from the drawing",
    "警告: 結果に含められない図形があり、図面から消えます: {}"};
inline constexpr CliText kCliLossRefused = {
    "the answer cannot carry {}; nothing was written (--refuse-losses)",
    "結果に含められない図形があるため、何も書き出しませんでした（--refuse-losses）: {}"};
inline constexpr CliText kCliListSeparator = {", ", "、"};
// A name of kLossNames and its count.
inline constexpr CliText kCliLossCount = {"{}: {}", "{} {} 個"};

// Writing the answer
inline constexpr CliText kCliCutShort = {"the answer was cut short; nothing was written to {}",
                                         "結果が途中で切れたため、{} には何も書き出しませんでした"};
inline constexpr CliText kCliCannotWriteOutput = {"cannot write the answer to standard output",
                                                  "結果を標準出力に書き出せません"};
inline constexpr CliText kCliCannotWrite = {"cannot write {}: {}", "{} に書き出せません: {}"};
inline constexpr CliText kCliCannotWriteUnchanged = {"cannot write {}: {}; {} is unchanged",
                                                     "{} に書き出せません: {}。{} は元のままです"};
inline constexpr CliText kCliCannotWriteNotCreated = {
    "cannot write {}: {}; {} was not created", "{} に書き出せません: {}。{} は作られていません"};
inline constexpr CliText kCliCannotWriteChanged = {
    "cannot write {}: {}; {} was changed by another program meanwhile",
    "{} に書き出せません: {}。{} はその間にほかのプログラムが変更しました"};
// What the replacement of a file could not keep of the file it replaced.
inline constexpr CliText kCliOwnerNotKept = {"warning: the owner of {} could not be kept: {}",
                                             "警告: {} の所有者を保てませんでした: {}"};
inline constexpr CliText kCliAttributeNotKept = {
    "warning: the extended attribute {} of {} could not be kept: {}",
    "警告: 拡張属性 {} を {} で保てませんでした: {}"};
inline constexpr CliText kCliCannotWriteText = {"cannot write the {} to standard output",
                                                "{}を標準出力に書き出せません"};
inline constexpr CliText kCliUsageName = {"usage", "使い方"};
inline constexpr CliText kCliVersionName = {"version", "バージョン"};
inline constexpr CliText kCliStandardOutput = {"standard output", "標準出力"};
inline constexpr CliText kCliAnsiCodePage = {"ANSI code page {}", "ANSI コード ページ {}"};
inline constexpr CliText kCliUndecoded = {
    "warning: {} bytes did not decode in {} (the first in line {}); --ansi-codepage names the "
    "file's code page",
    "警告: {} バイトを {} で読めませんでした（最初は {} 行目）。--ansi-codepage "
    "でファイルのコード ページを指定できます"};
inline constexpr CliText kCliInvalidUtf8 = {
    "warning: {} bytes are not valid UTF-8 and became U+FFFD (the first in line {})",
    "警告: {} バイトは UTF-8 として正しくないため U+FFFD になりました（最初は {} 行目）"};
inline constexpr CliText kCliUnencoded = {
    "warning: {} characters of the answer are not in {} and became \"?\"",
    "警告: 結果の {} 文字は {} で表せないため「?」になりました"};
inline constexpr CliText kCliSummary = {
    "{} points converted, {} markers restyled, {} lines written to {} ({})",
    "点 {} 個を点マーカに変換、点マーカ {} 個を変更、{} 行を {} に書き出しました（{}）"};

// ---------------------------------------------------------------------------
// What the answer cannot carry, as the dialog's question and the converter's
// warning name it

inline constexpr CliText kLossBlocks = {"block insertions", "ブロック"};
inline constexpr CliText kLossLines = {"lines of no length", "長さのない線"};
inline constexpr CliText kLossCircles = {"circles of no radius", "半径のない円"};
inline constexpr CliText kLossArcs = {"arcs of no size", "大きさのない円弧"};
inline constexpr CliText kLossTexts = {"texts that show nothing", "表示できない文字"};
inline constexpr CliText kLossDimensions = {"dimensions of no length", "長さのない寸法"};
inline constexpr CliText kLossSolids = {"solids of no size", "大きさのないソリッド"};
