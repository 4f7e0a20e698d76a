/*
 * Fills m_text from C strings, printf arguments and the string table; Format and LoadString build
 * longer text in a local buffer and move it in last.
 */
#include "framework/afx_string.h"

#include <cstdarg>
#include <cstdio>

#include "framework/app.h"

CString::CString(const char* text) : m_text(text != nullptr ? text : "") {}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring consumes a va_list, so it runs on a copy and args is still unread for the writing
    // pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        m_text.clear();
    } else {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        m_text = std::move(text);
    }
    va_end(args);
}

BOOL CString::LoadString(UINT id) {
    // LoadStringA truncates to the buffer; grow until the whole string fits.
    std::string buffer(256, '\0');
    for (;;) {
        const int copied = ::LoadStringA(AfxGetResourceHandle(), id, buffer.data(),
                                         static_cast<int>(buffer.size()));
        // With 256 bytes at most 255 characters are copied, so 255 may mean a cut text and doubles
        // the buffer, while 254 is complete.
        if (copied < static_cast<int>(buffer.size()) - 1) {
            buffer.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
            break;
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
    m_text = std::move(buffer);
    return !m_text.empty();
}
