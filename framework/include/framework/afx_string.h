// CString: a small owned text over std::string, with printf-style formatting
// and loading from the program's string table.
#pragma once

#include <string>
#include <utility>

#include "framework/platform.h"

#if defined(__MINGW_PRINTF_FORMAT)
#define AFX_PRINTF_FORMAT(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__)
#define AFX_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define AFX_PRINTF_FORMAT(fmt, args)
#endif

class CString {
public:
    CString() = default;
    CString(const char* text);  // a null pointer gives an empty text
    CString(std::string text) noexcept : m_text(std::move(text)) {}

    int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const noexcept { return m_text.empty(); }

    // The text, valid until the string next changes.
    operator const char*() const noexcept { return m_text.c_str(); }
    const std::string& str() const noexcept { return m_text; }

    // Replaces the text with printf-style output of any length.
    void Format(const char* format, ...) AFX_PRINTF_FORMAT(2, 3);

    // Replaces the text with string `id` of the program's string table, or
    // with an empty text when there is none; nonzero when the string exists.
    BOOL LoadString(UINT id);

    friend bool operator==(const CString& a, const CString& b) noexcept {
        return a.m_text == b.m_text;
    }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }

private:
    std::string m_text;
};
