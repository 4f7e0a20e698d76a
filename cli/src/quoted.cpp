/*
 * Turns raw bytes into a bounded, printable excerpt and joins such excerpts with fixed words; each
 * call returns a new string and no state is kept between calls.
 */
#include "quoted.h"

#include <cstddef>

namespace stakecalc {

namespace {

constexpr std::size_t EXCERPT_BYTES = 32;

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    const std::string_view shown = text.substr(0, EXCERPT_BYTES);
    for (const char c : shown) {
        // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and both
        // halves index 0 to 15 below: 0x1b gives \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            quoted += c;
        } else {
            constexpr const char* hexDigits = "0123456789abcdef";
            quoted += "\\x";
            quoted += hexDigits[byte >> 4];
            quoted += hexDigits[byte & 0xF];
        }
    }
    quoted += '\'';
    // The size counts the original bytes, before escaping: 40 bytes show the first 32, then "...
    // (40 bytes)".
    if (shown.size() < text.size()) {
        quoted += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

std::string Message(std::initializer_list<std::string_view> parts) {
    std::string message;
    for (const std::string_view part : parts) message += part;
    return message;
}

}  // namespace stakecalc
