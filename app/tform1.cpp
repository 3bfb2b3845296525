// The dialog's course: show, OK or Cancel, close.
#include "app/tform1.h"

#include "app/losses.h"
#include "app/messages.h"
#include "exchange/tool.h"
#include "platform/path.h"
#include "platform/utf8.h"
#include "util/my_func.h"

#include <utility>

TForm1::TForm1(TForm1View& view, std::u16string programPath)
    : view_(view), programPath_(std::move(programPath))
{
}

void TForm1::FormShow()
{
    AppPath = platform::FolderOf(programPath_);
    DatFile = platform::WithExtension(programPath_, u".dat");
    OpenDatFile();
    view_.ShowStatus(u"");
    OKflag = false;
    unreadableAtShow_ = !LoadExchangeFile() && HasFile(ExchangeFile());
    if (unreadableAtShow_) view_.ShowStatus(kStatusUnreadable);
}

void TForm1::Button1Click()
{
    DialogSettings shown = view_.Settings();
    std::optional<std::u16string> scale;
    try {
        scale = NormalizeScale(shown.marker.scaleText);
    } catch (const RealOverflow&) {
        view_.ShowError(kErrorScaleTooLarge);
        return;
    }
    if (!scale) {
        view_.ShowStatus(kStatusScaleRefused);
        view_.SelectScaleText();
        return;
    }
    ReadAgainIfUnreadable();
    if (!LossesAccepted()) {
        // Back in the dialog: what the status line said of an earlier OK,
        // a refused scale or an unreadable file, no longer holds.
        view_.ShowStatus(u"");
        return;
    }
    shown.marker.scaleText = *scale;
    view_.ShowSettings(shown);
    OKflag = true;
    view_.Close();
}

void TForm1::Button2Click()
{
    OKflag = false;
    view_.Close();
}

void TForm1::FormClose()
{
    if (OKflag && JG && SelectionReadyForAnswer()) {
        const ConversionReport report =
            ConvertPointsToMarkers(*JG, ChoiceFromControls(), ExchangeFile(),
                                   [this](std::u16string_view text) { view_.ShowStatus(text); });
        // The file is as the host wrote it, which the host takes as no change.
        if (!report.saveError.empty())
            view_.ShowError(std::u16string(kWarningNotSaved) +
                            platform::Utf8ToUtf16(report.saveError) +
                            std::u16string(kWarningNotSavedEnd));
    }
    JG.reset();
    SaveDatFile();
}

std::u16string TForm1::ExchangeFile() const
{
    return AppPath + std::u16string(jww::kExchangeFileName);
}

bool TForm1::LoadExchangeFile()
{
    JG = std::make_unique<TJGdata>();
    const bool loaded = JG->OpenTempFile(ExchangeFile());
    JG->S_Init();
    return loaded;
}

void TForm1::ReadAgainIfUnreadable()
{
    if (unreadableAtShow_ && LoadExchangeFile()) unreadableAtShow_ = false;
}

// The host deletes the whole selection on "hd": what the answer leaves out
// is gone from the drawing.
bool TForm1::LossesAccepted()
{
    if (!JG) return true;
    const jww::UnwrittenEntities unwritten = jww::CountUnwritten(*JG);
    return unwritten.Empty() || view_.Confirm(LossQuestion(unwritten));
}

// An answer on an empty store would begin with "hd" and give the host
// nothing back: the host would delete the whole selection.
bool TForm1::SelectionReadyForAnswer()
{
    if (!unreadableAtShow_) return true;
    view_.ShowWarning(kWarningUnreadable);
    return false;
}

void TForm1::OpenDatFile()
{
    view_.ShowSettings(ReadSettings(DatFile));
}

void TForm1::SaveDatFile()
{
    WriteSettings(DatFile, view_.Settings());
}

MarkerChoice TForm1::ChoiceFromControls() const
{
    const MarkerSettings marker = view_.Settings().marker;
    return MarkerChoice{MarkerCode(marker.kindIndex), TextToReal(marker.scaleText), marker.restyle};
}
