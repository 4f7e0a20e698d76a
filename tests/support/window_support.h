// Window helpers shared by the tests that open real windows under Wine: the
// one watcher of the dialogs a test opens, the one reader of message boxes,
// and the one watchdog that ends a modal loop the test could not end.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The text of `window`, read with the platform's own call.
std::string WindowText(HWND window);

std::string ClassOf(HWND window);

// A WH_CBT hook on this thread that calls `onOpen` once for each dialog
// (window class #32770, message boxes among them) of this thread other than
// `excluded` that is activated while the watcher lives. Wine calls a thread's
// hook also when another process's window is activated, and a box is seen
// activated again when its owner is; both are filtered out.
class DialogWatcher {
public:
    DialogWatcher(HWND excluded, std::function<void(HWND box)> onOpen);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    int OpenedCount() const noexcept { return static_cast<int>(m_seen.size()); }

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);

    HWND m_excluded;
    std::function<void(HWND)> m_onOpen;
    std::vector<HWND> m_seen;
    HHOOK m_hook = nullptr;
    DialogWatcher* m_outer = nullptr;
};

// What a message box showed when it opened.
struct MessageBoxSeen {
    HWND owner = nullptr;
    bool ownerEnabled = true;
    std::string caption;
    std::string text;
    HICON icon = nullptr;
    std::vector<int> buttons;         // ids of all its push buttons
    std::vector<int> visibleButtons;  // Wine's box hides the buttons not asked for
};
MessageBoxSeen ReadMessageBox(HWND box);

// Once `ms` have passed while this thread's message loop runs, calls
// `expire`; when that returns false, waits as long again. Nothing happens
// once the watchdog is gone.
class Watchdog {
public:
    Watchdog(UINT ms, std::function<bool()> expire);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);

    UINT m_ms;
    std::function<bool()> m_expire;
    UINT_PTR m_timer = 0;
};

// Ends every dialog of this thread (EndDialog with -3), to get out of a run
// whose dialogs the test could not find.
void EndEveryDialogOfThread();

}  // namespace testsupport
