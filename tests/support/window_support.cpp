#include "window_support.h"

#include <algorithm>

namespace testsupport {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsNewDialogOfThisThread(HWND window, HWND excluded, const std::vector<HWND>& seen) {
    return window != excluded && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() &&
           std::find(seen.begin(), seen.end(), window) == seen.end() && ClassOf(window) == "#32770";
}

}  // namespace testsupport
