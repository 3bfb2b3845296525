// The settings file beside the program: window position, marker kind, scale
// text and the restyle option, one per line, carried from one run to the next.
#include "app/tform1.h"

#include "platform/file_system.h"
#include "platform/save_file.h"
#include "platform/text_file.h"
#include "util/my_func.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kDefaultLeft = 50;
constexpr int32_t kDefaultTop = 50;
constexpr int32_t kDefaultKindIndex = 2;  // "・"
constexpr std::u16string_view kDefaultScale = u"1";
constexpr int32_t kNoKind = -1;
constexpr int32_t kLastKind = 6;

// Applies line `number` (1 to 5) of the settings file to the dialog.
void ApplySetting(TForm1View& view, std::size_t number, std::u16string_view line)
{
    switch (number) {
        case 1:
            view.SetLeft(TextToInt(line));
            break;
        case 2:
            view.SetTop(TextToInt(line));
            break;
        case 3:
            view.SetKindIndex(std::clamp(TextToInt(line), kNoKind, kLastKind));
            break;
        case 4:
            view.SetScaleText(line);
            break;
        case 5:
            view.SetRestyleChecked(TextToFlag(line));
            break;
        default:
            break;
    }
}

}  // namespace

void TForm1::OpenDatFile()
{
    view_.SetLeft(kDefaultLeft);
    view_.SetTop(kDefaultTop);
    view_.SetKindIndex(kDefaultKindIndex);
    view_.SetScaleText(kDefaultScale);
    view_.SetRestyleChecked(true);
    if (!platform::IsRegularFile(DatFile)) return;
    const std::optional<platform::DecodedText> file = platform::ReadTextFile(DatFile);
    if (!file) return;
    std::size_t number = 0;
    platform::ForEachLine(file->text,
                          [&](std::u16string_view line) { ApplySetting(view_, ++number, line); });
}

void TForm1::SaveDatFile()
{
    const std::vector<std::u16string> lines{IntToText(view_.Left()), IntToText(view_.Top()),
                                            IntToText(view_.KindIndex()), view_.ScaleText(),
                                            FlagToText(view_.RestyleChecked())};
    if (platform::SaveLines(DatFile, platform::LinesOf(lines), lines.size(), true)) return;
    // Without the file the next run starts from the defaults rather than from
    // an older state that this run could not replace.
    if (HasFile(DatFile)) RemoveFile(DatFile);
}
