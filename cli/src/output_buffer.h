// The one place where the command line's bytes wait before they are written:
// a fixed buffer per stream, written out when full or when flushed, and the
// first write error, after which nothing more is written.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "stakecalc/cli.h"

namespace stakecalc {

// Writes one record into room set aside for it, keeping its place in a
// register rather than in the buffer between the parts.
class RecordCursor {
public:
    explicit RecordCursor(char* at) : m_at(at) {}

    void Append(char c) { *m_at++ = c; }
    void Append(std::string_view text) {
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }
    template <typename Integer>
    void AppendInteger(Integer value) {
        m_at = std::to_chars(m_at, m_at + INTEGER_ROOM, value).ptr;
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
        AppendRecord(RecordCursor::INTEGER_ROOM,
                     [value](RecordCursor& record) { record.AppendInteger(value); });
    }

    void AppendMoney(std::int32_t dollars) {
        AppendRecord(1 + RecordCursor::INTEGER_ROOM,
                     [dollars](RecordCursor& record) { record.AppendMoney(dollars); });
    }

    // Hands `write` a cursor with room for `most` bytes at least.
    template <typename Write>
    void AppendRecord(std::size_t most, Write write) {
        if (most > m_capacity) {
            AppendLongRecord(most, write);
            return;
        }
        Reserve(most);
        RecordCursor record(m_buffer.get() + m_used);
        write(record);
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
        RecordCursor record(scratch.get());
        write(record);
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
