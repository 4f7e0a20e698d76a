/*
 * Lets a test observe and end modal windows that block its own thread. A DialogWatcher hooks
 * window activation and hands a newly seen dialog to its handler, which can inspect a message box
 * with ReadMessageBox. A Watchdog is a thread timer, so it fires while a modal loop dispatches
 * messages. Windows calls back plain functions, which find their object through a global pointer
 * or a map keyed by timer id.
 */
#include "window_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

namespace testsupport {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    // The reported length can exceed the real one, so the count copied sets the size, which also
    // drops the terminator's slot.
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

namespace {

// The innermost live watcher. A destructor puts back the one before it, so watchers must be
// destroyed in reverse order of creation.
DialogWatcher* g_watcher = nullptr;

bool IsDialog(HWND window) { return ClassOf(window) == "#32770"; }

}  // namespace

DialogWatcher::DialogWatcher(HWND excluded, std::function<void(HWND)> onOpen)
    : m_excluded(excluded), m_onOpen(std::move(onOpen)), m_outer(g_watcher) {
    g_watcher = this;
    m_hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    EXPECT_NE(m_hook, nullptr) << "SetWindowsHookEx(WH_CBT) failed";
}

DialogWatcher::~DialogWatcher() {
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
    g_watcher = m_outer;
}

LRESULT CALLBACK DialogWatcher::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher* self = g_watcher;
    if (self != nullptr && code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        const bool ofThisThread = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
        const bool seen =
            std::find(self->m_seen.begin(), self->m_seen.end(), window) != self->m_seen.end();
        if (window != self->m_excluded && ofThisThread && !seen && IsDialog(window)) {
            // Recorded before the handler runs, so a dialog activated again, even from inside the
            // handler, is not reported twice.
            self->m_seen.push_back(window);
            try {
                self->m_onOpen(window);
            } catch (...) {
                ADD_FAILURE() << "the dialog handler threw";
            }
        }
    }
    return CallNextHookEx(self != nullptr ? self->m_hook : nullptr, code, wParam, lParam);
}

namespace {

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM lParam) {
    auto* seen = reinterpret_cast<MessageBoxSeen*>(lParam);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const std::string cls = ClassOf(child);
    if (_stricmp(cls.c_str(), "Button") == 0) {
        seen->buttons.push_back(GetDlgCtrlID(child));
        // Tests the child's own style bit; IsWindowVisible would also require the box itself to be
        // shown.
        if ((style & WS_VISIBLE) != 0) seen->visibleButtons.push_back(GetDlgCtrlID(child));
    } else if (_stricmp(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        seen->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    }
    return TRUE;
}

}  // namespace

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerEnabled = IsWindowEnabled(seen.owner) != FALSE;
    seen.caption = WindowText(box);
    // The message's static has id 0xFFFF in the boxes of Windows and of Wine.
    seen.text = WindowText(GetDlgItem(box, 0xFFFF));
    EnumChildWindows(box, ReadBoxPart, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

namespace {

std::map<UINT_PTR, Watchdog*>& Watchdogs() {
    static std::map<UINT_PTR, Watchdog*> watchdogs;
    return watchdogs;
}

}  // namespace

Watchdog::Watchdog(UINT ms, std::function<bool()> expire) : m_ms(ms), m_expire(std::move(expire)) {
    // Without a window, SetTimer ignores the id passed and returns a new one, by which OnTimer
    // finds its watchdog.
    m_timer = SetTimer(nullptr, 0, m_ms, OnTimer);
    EXPECT_NE(m_timer, 0u) << "SetTimer failed";
    Watchdogs()[m_timer] = this;
}

Watchdog::~Watchdog() {
    if (m_timer == 0) return;
    KillTimer(nullptr, m_timer);
    Watchdogs().erase(m_timer);
}

void CALLBACK Watchdog::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Watchdogs().find(id);
    // KillTimer leaves a WM_TIMER already queued, so a tick can arrive after its watchdog is gone.
    if (found == Watchdogs().end()) {
        KillTimer(nullptr, id);
        return;
    }
    Watchdog* self = found->second;
    // Starts true so that a handler that throws retires the timer; one returning false is called
    // again after another m_ms.
    bool done = true;
    try {
        done = self->m_expire();
    } catch (...) {
        ADD_FAILURE() << "the watchdog's handler threw";
    }
    // The handler may have ended the modal loop, but not the watchdog itself.
    if (done) {
        KillTimer(nullptr, id);
        Watchdogs().erase(id);
        // Zero tells the destructor that the timer and map entry are already gone.
        self->m_timer = 0;
    }
}

namespace {

BOOL CALLBACK EndDialogOfThread(HWND window, LPARAM) {
    if (IsDialog(window)) EndDialog(window, -3);
    // TRUE continues the enumeration, so nested dialogs are ended too.
    return TRUE;
}

}  // namespace

void EndEveryDialogOfThread() { EnumThreadWindows(GetCurrentThreadId(), EndDialogOfThread, 0); }

}  // namespace testsupport
