// The program entry: the C runtime's start-up calls WinMain, which hands over
// to the framework.
#include <float.h>

#include "framework/app.h"

#if defined(__i386__) || defined(_M_IX86)
// x87 targets: every intermediate result is rounded to a 53-bit mantissa
// (IEEE double), never kept at the 64-bit extended one. A constructor of the
// highest priority runs before every static object of the program.
__attribute__((constructor(101))) static void SetDoublePrecision() { _controlfp(_PC_53, _MCW_PC); }
#else
// x86-64: doubles are computed in SSE2 registers, which already round every
// result to IEEE double and have no precision control; nothing to set.
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    return AfxWinMain(instance, previous, commandLine, showCommand);
}
