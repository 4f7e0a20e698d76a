// Window helpers shared by the tests that open real windows under Wine.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// The text of `window`, read with the platform's own call.
std::string WindowText(HWND window);

std::string ClassOf(HWND window);

// Whether a window that a WH_CBT hook sees activated is a dialog (a message
// box among them) that this thread opened, other than `excluded` and not one
// of `seen`. Wine calls a thread's hook also when another process's window is
// activated, and a box without an owner can be activated more than once.
bool IsNewDialogOfThisThread(HWND window, HWND excluded, const std::vector<HWND>& seen);

}  // namespace testsupport
