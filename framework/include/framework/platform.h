// The Win32 declarations every framework header needs, in their ANSI form.
#pragma once

#ifdef UNICODE
#error "The framework is built for the ANSI (...A) Win32 functions; do not define UNICODE."
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
