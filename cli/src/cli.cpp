#include "stakecalc/cli.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "options.h"
#include "output_buffer.h"
#include "quoted.h"
#include "sheet_writers.h"

namespace stakecalc {

namespace {

// What a UTF-8 editor may put before the first line of a file.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

constexpr std::size_t READ_BYTES = 64 * 1024;
constexpr std::size_t ERROR_BUFFER_BYTES = 16 * 1024;

// One look-up a byte rather than five comparisons: a line is mostly fields.
constexpr auto FIELD_SPACE = [] {
    std::array<bool, 256> space{};
    for (const unsigned char c : {' ', '\t', '\r', '\v', '\f'}) space[c] = true;
    return space;
}();

bool IsFieldSpace(char c) noexcept { return FIELD_SPACE[static_cast<unsigned char>(c)]; }

// The batch keeps this many readable bytes past the end of every line it
// splits, so that a field's end is looked for eight bytes at a time.
constexpr std::size_t LINE_PADDING = 8;

// Where among the eight bytes at `at` the first one below '!' lies, 8 when
// none is: every field space is one, and so are a few other control bytes.
// The lowest byte flagged is exact, as a borrow only runs upwards from a
// byte that is below; bytes of 0x80 and above are never flagged.
std::size_t FirstBelowExclamation(const char* at) noexcept {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    }
    constexpr std::uint64_t ONES = 0x0101010101010101;
    const std::uint64_t below = (word - ONES * '!') & ~word & (ONES * 0x80);
    return below == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(below)) / 8;
}

// The end of the field that starts at `at`, before `end`, the first byte
// past `end` being the line's own; LINE_PADDING bytes there are readable.
const char* FieldEnd(const char* at, const char* end) noexcept {
    for (;;) {
        const std::size_t skipped = FirstBelowExclamation(at);
        at += skipped;
        if (at >= end) return end;
        if (skipped < 8) {
            if (IsFieldSpace(*at)) return at;
            ++at;  // a control byte within the field
        }
    }
}

// A line's fields: the first MOST_SHEET_FIELDS of them, and how many in all.
struct LineFields {
    std::array<std::string_view, MOST_SHEET_FIELDS> first;
    std::size_t count = 0;
};

// `line` has LINE_PADDING readable bytes past its end.
void SplitFields(std::string_view line, LineFields& fields) {
    fields.count = 0;
    const char* at = line.data();
    const char* const end = at + line.size();
    for (;;) {
        while (at < end && IsFieldSpace(*at)) ++at;
        if (at == end) break;
        const char* const start = at;
        at = FieldEnd(at, end);
        if (fields.count < MOST_SHEET_FIELDS) {
            fields.first[fields.count] = {start, static_cast<std::size_t>(at - start)};
        }
        ++fields.count;
    }
}

// "stakecalc-cli: WHAT[: the reason of errno CAUSE]".
void ReportError(OutputBuffer& err, std::string_view what, int cause) {
    err.Append("stakecalc-cli: ");
    err.Append(what);
    if (cause != 0) {
        err.Append(": ");
        err.Append(std::strerror(cause));
    }
    err.Append('\n');
}

// Hands on what is left and gives the run's status: STATUS_IO_FAILED when a
// write of the output failed, quietly when its reader has gone.
int Finish(OutputBuffer& out, OutputBuffer& err, int status) {
    if (!out.Flush()) {
        if (!out.ReaderHasGone()) ReportError(err, "write error on standard output", out.Cause());
        status = STATUS_IO_FAILED;
    }
    err.Flush();
    return status;
}

int Malformed(OutputBuffer& err, std::string_view reason) {
    ReportError(err, reason, 0);
    WriteUsage(err);
    err.Flush();
    return STATUS_MALFORMED;
}

// One answer per sheet line of its inputs, the inputs one after another
// with their lines numbered on; a malformed line is answered as the
// writer's format says, and the batch goes on.
class Batch {
public:
    Batch(const SheetWriter& writer, StakeCalculation calculate, OutputBuffer& out,
          OutputBuffer& err)
        : m_writer(writer),
          m_calculate(calculate),
          m_out(out),
          m_err(err),
          m_buffer(READ_BYTES + LINE_PADDING) {}

    // Answers every line of `input`, its last one too when no line feed ends
    // it. False when the output has failed and the batch should read no more.
    bool Read(ByteInput& input, std::string_view name) {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool firstLine = true;
        for (;;) {
            while (const void* lineFeed = std::memchr(m_buffer.data() + begin, '\n', end - begin)) {
                const std::size_t lineEnd = static_cast<const char*>(lineFeed) - m_buffer.data();
                Answer({m_buffer.data() + begin, lineEnd - begin}, firstLine);
                firstLine = false;
                begin = lineEnd + 1;
            }
            if (m_out.Failed()) return false;
            if (begin > 0) {
                std::memmove(m_buffer.data(), m_buffer.data() + begin, end - begin);
                end -= begin;
                begin = 0;
            }
            if (end == Capacity()) m_buffer.resize(2 * Capacity() + LINE_PADDING);  // a long line
            // Whoever waits for an answer has it before the batch waits for them.
            if (input.MightWait()) {
                m_err.Flush();  // a failure there has nowhere to be told
                if (!m_out.Flush()) return false;
            }
            int cause = 0;
            const std::ptrdiff_t count = input.Read(m_buffer.data() + end, Capacity() - end, cause);
            if (count > 0) {
                end += static_cast<std::size_t>(count);
                continue;
            }
            if (end > 0) Answer({m_buffer.data(), end}, firstLine);
            if (count < 0) {
                ReportError(m_err, Message({"read error on ", name}), cause);
                m_readFailed = true;
            }
            return !m_out.Failed();
        }
    }

    int Status() const {
        if (m_readFailed) return STATUS_IO_FAILED;
        return m_malformed ? STATUS_MALFORMED : STATUS_CALCULATED;
    }
    void OpenFailed() { m_readFailed = true; }

private:
    std::size_t Capacity() const { return m_buffer.size() - LINE_PADDING; }

    void Answer(std::string_view line, bool firstLine) {
        ++m_line;
        if (firstLine && line.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
            line.remove_prefix(BYTE_ORDER_MARK.size());
        }
        SplitFields(line, m_fields);
        if (m_fields.count == 0 || m_fields.first[0].front() == '#') return;
        const SheetFields parsed = ParseSheetFields(m_fields.first.data(), m_fields.count);
        if (!parsed.error.empty()) {
            m_malformed = true;
            m_writer.Malformed(m_out, m_err, m_line, parsed.error);
            return;
        }
        m_writer.Sheet(m_out, m_line, parsed, m_calculate(parsed.sheet));
    }

    const SheetWriter& m_writer;
    StakeCalculation m_calculate;
    OutputBuffer& m_out;
    OutputBuffer& m_err;
    std::vector<char> m_buffer;
    LineFields m_fields;
    std::uint64_t m_line = 0;
    bool m_malformed = false;
    bool m_readFailed = false;
};

int RunBatch(const CliOptions& options, CliSystem& system, StakeCalculation calculate,
             OutputBuffer& out, OutputBuffer& err) {
    const SheetWriter& writer = WriterFor(options.format);
    writer.Start(out);
    Batch batch(writer, calculate, out, err);
    if (options.operands.empty()) {
        batch.Read(system.StandardInput(), "standard input");
    }
    for (const std::string& path : options.operands) {
        if (path == "-") {
            if (!batch.Read(system.StandardInput(), "standard input")) break;
            continue;
        }
        int cause = 0;
        const std::unique_ptr<ByteInput> file = system.Open(path.c_str(), cause);
        if (!file) {
            ReportError(err, Message({"cannot open ", Quoted(path)}), cause);
            batch.OpenFailed();
            continue;
        }
        if (!batch.Read(*file, Quoted(path))) break;
    }
    return Finish(out, err, batch.Status());
}

int RunSheet(const CliOptions& options, StakeCalculation calculate, OutputBuffer& out,
             OutputBuffer& err) {
    const std::vector<std::string_view> fields(options.operands.begin(), options.operands.end());
    const SheetFields parsed = ParseSheetFields(fields);
    if (!parsed.error.empty()) return Malformed(err, parsed.error);
    const StakeResult result = calculate(parsed.sheet);
    const SheetWriter& writer = WriterFor(options.format);
    writer.Start(out);
    writer.Sheet(out, 0, parsed, result);
    return Finish(out, err, result.succeeded ? STATUS_CALCULATED : STATUS_NO_SOLUTION);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, CliSystem& system, StakeCalculation calculate) {
    OutputBuffer out(system.StandardOutput());
    OutputBuffer err(system.StandardError(), ERROR_BUFFER_BYTES);
    const CliOptions options = ParseOptions(args);
    switch (options.action) {
        case CliOptions::Action::Help:
            WriteHelp(out);
            return Finish(out, err, STATUS_CALCULATED);
        case CliOptions::Action::Version:
            WriteVersion(out);
            return Finish(out, err, STATUS_CALCULATED);
        case CliOptions::Action::Batch:
        case CliOptions::Action::Sheet:
            break;
    }
    if (!options.error.empty()) return Malformed(err, options.error);
    if (options.action == CliOptions::Action::Batch) {
        return RunBatch(options, system, calculate, out, err);
    }
    return RunSheet(options, calculate, out, err);
}

}  // namespace stakecalc
