// Emscripten's older libc++ has std::from_chars only for integers. The text
// rules need it for doubles; musl's strtod, which that toolchain links, rounds
// correctly, so it stands in until the toolchain catches up. Force-included
// into the web build only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)
namespace std {

// Decimal texts only (digits, a point, an exponent), as the text rules build
// them; no leading space, hexadecimal or words.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double read = strtod(text.c_str(), &end);
    const auto used = static_cast<ptrdiff_t>(end - text.c_str());
    if (used == 0) return {first, errc::invalid_argument};
    if (errno == ERANGE && isinf(read)) return {first + used, errc::result_out_of_range};
    value = read;
    return {first + used, errc{}};
}

}  // namespace std
#endif
