#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
#endif

#include "stakecalc/cli.h"

namespace {

#ifdef _WIN32
// The C runtime reports a write to a pipe whose reader has gone as EINVAL;
// the system's own error of that write tells (Wine gives the last of them).
bool PipeReaderHasGone(int) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}
#else
constexpr stakecalc::ReaderGoneCheck PipeReaderHasGone = nullptr;  // EPIPE says it
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Bytes in and out as they are, as on other systems: in text mode the C
    // runtime would end the input at a 0x1A byte and turn \n into \r\n.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);  // batch input of thousands of lines
    return stakecalc::RunCli({argv + 1, argv + argc}, std::cin, std::cout, std::cerr,
                             PipeReaderHasGone);
}
