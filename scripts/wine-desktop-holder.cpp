// Keeps Wine's desktop process (explorer.exe /desktop) alive for the whole
// test run. Without a holder it ends about a second after the last window
// and is restarted by the next program that makes one, inheriting that
// program's standard output, which ctest then waits on until it ends too.
// A message-only window holds the desktop and is not seen by EnumWindows.
#include <windows.h>

int main() {
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(window);
    return 0;
}
