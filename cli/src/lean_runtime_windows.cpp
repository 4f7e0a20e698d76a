// The static Windows build carries the parts of the C++ runtime it links.
// Two of them serve only failures that cannot happen here, yet weigh a third
// of the program: the runtime's terminate handler, which names an escaped
// exception's type (the demangler and printf with it), and the throwing
// helpers of the containers' impossible sizes, which need the old
// reference-counted strings of the runtime's exception types. These
// definitions take their place, as libstdc++ lets a program do: the same
// outcomes, in words of ours.
#include <bits/functexcept.h>
#include <io.h>

#include <cstdlib>
#include <exception>
#include <new>

namespace {

[[noreturn]] void InternalError() {
    constexpr const char message[] = "stakecalc-cli: internal error\n";
    _write(2, message, sizeof message - 1);
    std::abort();
}

}  // namespace

// An exception escaped or a noexcept function threw.
void __gnu_cxx::__verbose_terminate_handler() { InternalError(); }

namespace std {

// Memory running out is real, and the program reports it.
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }

// A size past what a container can hold, or a position past its end.
void __throw_length_error(const char*) { InternalError(); }
void __throw_logic_error(const char*) { InternalError(); }
void __throw_out_of_range_fmt(const char*, ...) { InternalError(); }

}  // namespace std
