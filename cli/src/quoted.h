// Text from the user, shown back in a message.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace stakecalc {

// The text in single quotes: its first 32 bytes, with control bytes, bytes
// outside ASCII, the quote and the backslash escaped (\x1b, \', \\) so that
// nothing reaches a terminal but printable text; a longer text says how long
// it was. The one escaping of the command line: the records' own fields are
// names of ours and numbers, which need none.
std::string Quoted(std::string_view text);

// The parts of a message one after another.
std::string Message(std::initializer_list<std::string_view> parts);

}  // namespace stakecalc
