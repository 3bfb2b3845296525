// k318.exe: the host starts it beside its exchange file and waits for it to
// exit; the dialog is the whole program.
#include "form1_window.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    Form1Window form1(instance);
    if (!form1.Create()) return 1;
    return form1.Run(showCommand);
}
