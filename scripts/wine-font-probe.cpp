// Asks GDI which face it gives for each face name on the command line and
// fails when any name resolves to another face: the look of the dialogs and
// screenshots depends on "MS Sans Serif" and "Arial" being there.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    HDC screen = GetDC(nullptr);
    int mismatches = 0;
    for (int i = 1; i < argc; ++i) {
        HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, argv[i]);
        HGDIOBJ previous = SelectObject(screen, font);
        char face[LF_FACESIZE] = {};
        GetTextFaceA(screen, sizeof face, face);
        SelectObject(screen, previous);
        DeleteObject(font);
        const bool same = std::strcmp(face, argv[i]) == 0;
        std::printf("%s -> %s%s\n", argv[i], face, same ? "" : "  (substituted)");
        if (!same) ++mismatches;
    }
    ReleaseDC(nullptr, screen);
    return mismatches == 0 ? 0 : 1;
}
