// The one place where the command line's bytes wait before they are written:
// a fixed buffer per stream, written out when full or when flushed, and the
// first write error, after which nothing more is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "stakecalc/cli.h"

namespace stakecalc {

// "00" to "99": a number's digits go out two at a time.
inline constexpr auto DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// std::to_chars's decimal digits, inlined with the small figures of a
// sheet first: most are below 1000.
template <typename Unsigned>
char* WriteDecimal(char* at, Unsigned value) noexcept {
    static_assert(std::is_unsigned_v<Unsigned>);
    if (value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (value < 100) {
        std::memcpy(at, &DIGIT_PAIRS[2 * value], 2);
        return at + 2;
    }
    if (value < 1000) {
        at[0] = static_cast<char>('0' + value / 100);
        std::memcpy(at + 1, &DIGIT_PAIRS[2 * (value % 100)], 2);
        return at + 3;
    }
    std::size_t length = 4;
    for (Unsigned rest = value / 10000; rest > 0; rest /= 10) ++length;
    char* digit = at + length;
    while (value >= 100) {
        digit -= 2;
        std::memcpy(digit, &DIGIT_PAIRS[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(digit - 2, &DIGIT_PAIRS[2 * value], 2);
    } else {
        digit[-1] = static_cast<char>('0' + value);
    }
    return at + length;
}

// Writes one record into room set aside for it. It travels by value, in
// and out of each writing step, so that its place stays in a register: a
// cursor held by reference would be reloaded after every byte stored, as a
// char store may alias it.
class RecordCursor {
public:
    explicit RecordCursor(char* at) : m_at(at) {}

    void Append(char c) { *m_at++ = c; }
    // The short texts of a record (a dividend, a name) in two overlapping
    // copies of fixed size rather than a call of memcpy.
    void Append(std::string_view text) {
        const std::size_t size = text.size();
        const char* const from = text.data();
        if (size >= 8 && size <= 16) {
            std::memcpy(m_at, from, 8);
            std::memcpy(m_at + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(m_at, from, 4);
            std::memcpy(m_at + size - 4, from + size - 4, 4);
        } else if (size >= 2 && size < 4) {
            std::memcpy(m_at, from, 2);
            std::memcpy(m_at + size - 2, from + size - 2, 2);
        } else if (size == 1) {
            *m_at = *from;
        } else if (size > 16) {
            std::memcpy(m_at, from, size);
        }
        m_at += size;
    }
    template <typename Integer>
    void AppendInteger(Integer value) {
        static_assert(std::is_integral_v<Integer>);
        using Unsigned = std::make_unsigned_t<Integer>;
        auto magnitude = static_cast<Unsigned>(value);
        if constexpr (std::is_signed_v<Integer>) {
            if (value < 0) {
                *m_at++ = '-';
                magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
            }
        }
        m_at = WriteDecimal(m_at, magnitude);
    }
    // The window's "$%d": the dollar sign, then the number, minus sign after it.
    void AppendMoney(std::int32_t dollars) {
        *m_at++ = '$';
        AppendInteger(dollars);
    }
    char* At() const { return m_at; }

    static constexpr std::size_t INTEGER_ROOM = 20;  // -9223372036854775808, 18446744073709551615

private:
    char* m_at;
};

class OutputBuffer {
public:
    explicit OutputBuffer(ByteOutput& sink, std::size_t capacity = 64 * 1024)
        : m_sink(sink), m_buffer(new char[capacity]), m_capacity(capacity) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer() = default;  // the run flushes; a destructor cannot report

    void Append(char c) {
        if (m_used == m_capacity) WriteOut();
        m_buffer[m_used++] = c;
    }

    void Append(std::string_view text) {
        if (text.size() <= m_capacity - m_used) {
            std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
            m_used += text.size();
        } else {
            AppendLong(text);
        }
    }

    void AppendSpaces(std::size_t count) {
        for (; count > 0; --count) Append(' ');
    }

    template <typename Integer>
    void AppendInteger(Integer value) {
        AppendRecord(RecordCursor::INTEGER_ROOM, [value](RecordCursor record) {
            record.AppendInteger(value);
            return record;
        });
    }

    void AppendMoney(std::int32_t dollars) {
        AppendRecord(1 + RecordCursor::INTEGER_ROOM, [dollars](RecordCursor record) {
            record.AppendMoney(dollars);
            return record;
        });
    }

    // Hands `write` a cursor with room for `most` bytes at least; it gives
    // back the cursor past what it wrote.
    template <typename Write>
    void AppendRecord(std::size_t most, Write write) {
        if (most > m_capacity) {
            AppendLongRecord(most, write);
            return;
        }
        Reserve(most);
        const RecordCursor record = write(RecordCursor(m_buffer.get() + m_used));
        m_used = static_cast<std::size_t>(record.At() - m_buffer.get());
    }

    // Writes out what waits; false once a write has failed.
    bool Flush() {
        WriteOut();
        return m_cause == 0;
    }
    bool Failed() const { return m_cause != 0; }
    int Cause() const { return m_cause; }  // the errno of the first failed write
    bool ReaderHasGone() const { return m_cause != 0 && m_sink.ReaderHasGone(m_cause); }

private:
    template <typename Write>
    void AppendLongRecord(std::size_t most, Write write) {
        std::unique_ptr<char[]> scratch(new char[most]);
        const RecordCursor record = write(RecordCursor(scratch.get()));
        Append({scratch.get(), static_cast<std::size_t>(record.At() - scratch.get())});
    }

    void Reserve(std::size_t room) {
        if (m_capacity - m_used < room) WriteOut();
    }
    void AppendLong(std::string_view text);
    void WriteOut();

    ByteOutput& m_sink;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_used = 0;
    int m_cause = 0;
};

}  // namespace stakecalc
