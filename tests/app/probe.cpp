// stakecalc_probe: reads a running window's controls from outside its process.
//
//   stakecalc_probe TITLE ID...          prints ID=TEXT for each control id
//   stakecalc_probe --checked TITLE ID...  prints ID=0|1|2 (BM_GETCHECK)
//   stakecalc_probe --focus TITLE        prints focus=ID of the focused control
//
// Exit status: 0 on success, 1 when no top-level window has that title, 2 on
// bad arguments or a control id the window does not have.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: stakecalc_probe [--checked] TITLE ID... | stakecalc_probe --focus TITLE\n",
               stderr);
    return 2;
}

bool ParseId(const char* text, int& id) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return false;
    id = static_cast<int>(value);
    return true;
}

// WM_GETTEXT is marshalled across processes by the system, so the text is read
// with the window's own message, not from our copy of anything.
std::string ControlText(HWND control) {
    const auto length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const auto copied =
        SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    enum class Query { Text, Checked, Focus } query = Query::Text;
    if (argc > 1 && std::strcmp(argv[1], "--checked") == 0) {
        query = Query::Checked;
        ++first;
    } else if (argc > 1 && std::strcmp(argv[1], "--focus") == 0) {
        query = Query::Focus;
        ++first;
    }
    if (argc <= first) return Usage();
    const char* title = argv[first];
    const HWND window = FindWindowA(nullptr, title);
    if (window == nullptr) {
        std::fprintf(stderr, "stakecalc_probe: no window titled \"%s\"\n", title);
        return 1;
    }

    if (query == Query::Focus) {
        // GetFocus answers only for the caller's own thread; ask the window's.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        if (!GetGUIThreadInfo(thread, &info)) {
            std::fputs("stakecalc_probe: GetGUIThreadInfo failed\n", stderr);
            return 2;
        }
        const int id = info.hwndFocus != nullptr && GetParent(info.hwndFocus) == window
                           ? GetDlgCtrlID(info.hwndFocus)
                           : 0;
        std::printf("focus=%d\n", id);
        return 0;
    }

    if (argc <= first + 1) return Usage();
    int status = 0;
    for (int i = first + 1; i < argc; ++i) {
        int id = 0;
        if (!ParseId(argv[i], id)) return Usage();
        const HWND control = GetDlgItem(window, id);
        if (control == nullptr) {
            std::fprintf(stderr, "stakecalc_probe: the window has no control %d\n", id);
            status = 2;
            continue;
        }
        if (query == Query::Checked) {
            std::printf("%d=%d\n", id, static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0)));
        } else {
            std::printf("%d=%s\n", id, ControlText(control).c_str());
        }
    }
    return status;
}
