/*
 * Turns calculated and refused sheets into plain text, CSV or JSON Lines. WriterFor picks one of
 * three writers that hold no state, so what an answer needs arrives as arguments; Start has to run
 * before the first answer, since CSV writes its heading there. Records are built in room reserved
 * beforehand: a writer states an upper bound, is handed a cursor and returns it advanced. One
 * table of figure names and members drives the CSV heading, the CSV figures and the JSON arrays,
 * so these agree in order. Refused lines go into the output itself for text, but to the error
 * buffer for the other two formats.
 */
#include "sheet_writers.h"

#include <algorithm>
#include <array>

#include "stakecalc/stake_form.h"

namespace stakecalc {

namespace {

constexpr std::string_view PROGRAM_PREFIX = "stakecalc-cli: ";

// The mode as the table titles it.
constexpr std::string_view ModeTitle(StakeMode mode) noexcept {
    // No default case, so a compiler that checks enum switches can point out a mode added later. A
    // value outside the enumerators falls through to "Bet", matching ModeName's fallback.
    switch (mode) {
        case StakeMode::Return:
            return "Return";
        case StakeMode::Profit:
            return "Profit";
        case StakeMode::Bet:
            break;
    }
    return "Bet";
}

using Figures = std::array<std::int32_t, RUNNER_COUNT>;

// The sixteen figures in the window's order: outlays, returns, profits of
// rows 1 to 5, then the total outlay.
struct FigureGroup {
    // Serves both as the CSV column prefix (outlay1, outlay2 and so on) and as the JSON key, so a
    // change here changes both formats for whoever reads them.
    std::string_view name;
    // A pointer to member: it names which array to take, and `result.*group.figures` applies it to
    // the result at hand. The StakeResult arrays must therefore have exactly the type Figures.
    const Figures StakeResult::*figures;
};
constexpr FigureGroup FIGURE_GROUPS[] = {{"outlay", &StakeResult::outlay},
                                         {"return", &StakeResult::returns},
                                         {"profit", &StakeResult::profit}};

// The most a batch answer takes: "ok" and sixteen money texts; a record's
// fixed text and numbers, and its dividend texts.
constexpr std::size_t OK_LINE_ROOM = 2 + 17 * (2 + RecordCursor::INTEGER_ROOM);
// Must cover the longest record without its dividend texts. That is a successful JSON object: its
// keys, punctuation and widest numbers (20 digits for the line, 11 characters for each dollar
// figure) come to about 350 bytes. Check the sum again when adding a field.
constexpr std::size_t RECORD_FIXED_ROOM = 512;

// The dividends are echoed as they were typed, so their length varies and has to be added for each
// record: five texts of "2.5" give 512 + 15 = 527.
std::size_t RecordRoom(const SheetFields& fields) {
    std::size_t room = RECORD_FIXED_ROOM;
    for (const std::string_view dividend : fields.dividendText) room += dividend.size();
    return room;
}

enum class Dollars { AsMoney, AsNumbers };

// The sixteen figures, each after `separator`, then the line's end.
// A template, so that the choice is made once and not per figure.
template <Dollars dollars>
RecordCursor AppendFigures(RecordCursor record, const StakeResult& result, char separator) {
    // The cursor came in by value, so these appends advance this function's copy and not the
    // caller's. That is why the advanced cursor is returned and callers must pass on that one.
    const auto append = [&](std::int32_t figure) {
        record.Append(separator);
        if constexpr (dollars == Dollars::AsMoney) {
            record.AppendMoney(figure);
        } else {
            record.AppendInteger(figure);
        }
    };
    for (const FigureGroup& group : FIGURE_GROUPS) {
        for (const std::int32_t figure : result.*group.figures) append(figure);
    }
    // The total is a single number and not an array per row, so it stands outside FIGURE_GROUPS
    // and every user of that table adds it separately, last.
    append(result.totalOutlay);
    record.Append('\n');
    return record;
}

// Used by the CSV and JSON writers, so that their output holds nothing but records. A refused line
// leaves a gap there, which the line numbers of the neighbouring records show.
void ReportOnStandardError(OutputBuffer& err, std::uint64_t line, std::string_view reason) {
    err.Append(PROGRAM_PREFIX);
    err.Append("line ");
    err.AppendInteger(line);
    err.Append(": ");
    err.Append(reason);
    err.Append('\n');
}

// FormatMoney's text without a string to hold it.
class MoneyText {
public:
    // The default argument lets an array of these be created before its elements are assigned, as
    // WriteSheetTable does.
    explicit MoneyText(std::int32_t dollars = 0) {
        RecordCursor text(m_text);
        text.AppendMoney(dollars);
        m_size = static_cast<std::size_t>(text.At() - m_text);
    }
    // The view points into this object, so it is good only while the object lives and is not
    // reassigned. Calling it on a temporary and keeping the view would leave it dangling.
    std::string_view View() const { return {m_text, m_size}; }

private:
    char m_text[1 + 11];  // "$-2147483648"
    // A count and not an end pointer, so that a copied object describes its own characters and not
    // those of the original.
    std::size_t m_size;
};

// The mode and amount, then rows 1 to 5 (all of them) and the total outlay.
void WriteSheetTable(OutputBuffer& out, const SheetFields& fields, const StakeResult& result) {
    constexpr std::size_t columnCount = 5;
    constexpr std::string_view separator = "  ";
    constexpr std::string_view rowNames[RUNNER_COUNT] = {"1", "2", "3", "4", "5"};
    using Line = std::array<std::string_view, columnCount>;
    std::array<std::array<MoneyText, 3>, RUNNER_COUNT> money;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        // All the texts are stored before any view of them is taken: the cells below point into
        // this array, which has to stay unchanged until the last line is written.
        money[row] = {MoneyText(result.outlay[row]), MoneyText(result.returns[row]),
                      MoneyText(result.profit[row])};
    }
    const Line header{"Row", "Dividend", "Outlay", "Return", "Profit"};
    std::array<Line, RUNNER_COUNT> cells;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        cells[row] = {rowNames[row], fields.dividendText[row], money[row][0].View(),
                      money[row][1].View(), money[row][2].View()};
    }
    const MoneyText total(result.totalOutlay);
    std::array<std::size_t, columnCount> width{};
    for (std::size_t column = 0; column < columnCount; ++column) {
        // Each column is as wide as its longest text, heading included, so the padding subtraction
        // in writeRight cannot go below zero and wrap.
        width[column] = header[column].size();
        for (const Line& line : cells) width[column] = std::max(width[column], line[column].size());
    }
    // The total shares the Outlay column and can be longer than every stake: five outlays of
    // $20000 take 6 characters, their total $100000 takes 7. Without this line the padding for it
    // would wrap round.
    width[2] = std::max(width[2], total.View().size());

    const auto writeRight = [&out](std::string_view text, std::size_t columnWidth) {
        out.AppendSpaces(columnWidth - text.size());
        out.Append(text);
    };
    const auto writeLine = [&](const Line& line) {
        for (std::size_t column = 0; column < columnCount; ++column) {
            if (column > 0) out.Append(separator);
            writeRight(line[column], width[column]);
        }
        out.Append('\n');
    };

    out.Append(ModeTitle(fields.sheet.mode));
    out.Append(", amount ");
    out.AppendMoney(fields.sheet.amount);
    out.Append('\n');
    writeLine(header);
    for (const Line& line : cells) writeLine(line);
    // The total stands under the outlays, its label across the first two columns.
    constexpr std::string_view label = "Total Outlay";
    // The label spans the first two columns and the gap between them, at least 3 + 2 + 8 = 13
    // characters with the present headings, so the 12 of the label get one space or more. The
    // std::min below keeps the subtraction from wrapping should the headings become shorter.
    const std::size_t labelWidth = width[0] + separator.size() + width[1];
    out.Append(label);
    out.AppendSpaces(labelWidth - std::min(labelWidth, label.size()));
    out.Append(separator);
    writeRight(total.View(), width[2]);
    out.Append('\n');
}

// A sheet given as arguments: the table or the window's message. A batch
// line: "ok" and the sixteen money texts, "fail", or "error: line N: ...".
class TextWriter final : public SheetWriter {
public:
    void Start(OutputBuffer&) const override {}

    void Sheet(OutputBuffer& out, std::uint64_t line, const SheetFields& fields,
               const StakeResult& result) const override {
        // Only the sheet from the arguments gets several lines; a batch sheet is answered in
        // exactly one line, so that answers can be matched to input by position.
        if (line == 0) {
            if (result.succeeded) {
                WriteSheetTable(out, fields, result);
            } else {
                out.Append(FAILURE_MESSAGE);
                out.Append('\n');
            }
            return;
        }
        if (!result.succeeded) {
            out.Append("fail\n");
            return;
        }
        out.AppendRecord(OK_LINE_ROOM, [&result](RecordCursor record) {
            record.Append("ok");
            return AppendFigures<Dollars::AsMoney>(record, result, ' ');
        });
    }

    void Malformed(OutputBuffer& out, OutputBuffer&, std::uint64_t line,
                   std::string_view reason) const override {
        // Written among the answers and not to the error buffer, which keeps a refused line in its
        // place in the sequence.
        out.Append("error: line ");
        out.AppendInteger(line);
        out.Append(": ");
        out.Append(reason);
        out.Append('\n');
    }
};

// A header row, then a record per sheet. The dividend texts passed the
// number grammar and the mode is a name of ours, so no field needs quoting.
class CsvWriter final : public SheetWriter {
public:
    void Start(OutputBuffer& out) const override {
        // These names must follow the order in which Sheet writes its fields: 3 here, 5 dividends,
        // succeeded, 15 row figures and the total, 25 columns in all.
        out.Append("line,mode,amount");
        for (int row = 1; row <= RUNNER_COUNT; ++row) {
            out.Append(",dividend");
            out.AppendInteger(row);
        }
        out.Append(",succeeded");
        for (const FigureGroup& group : FIGURE_GROUPS) {
            for (int row = 1; row <= RUNNER_COUNT; ++row) {
                out.Append(',');
                out.Append(group.name);
                out.AppendInteger(row);
            }
        }
        out.Append(",total_outlay\n");
    }

    void Sheet(OutputBuffer& out, std::uint64_t line, const SheetFields& fields,
               const StakeResult& result) const override {
        out.AppendRecord(RecordRoom(fields), [&](RecordCursor record) {
            // A sheet from the arguments has no line number; its first field stays empty, but the
            // comma after it is still written so that the columns do not shift.
            if (line != 0) record.AppendInteger(line);
            record.Append(',');
            record.Append(ModeName(fields.sheet.mode));
            record.Append(',');
            record.AppendInteger(fields.sheet.amount);
            for (const std::string_view dividend : fields.dividendText) {
                record.Append(',');
                record.Append(dividend);
            }
            if (!result.succeeded) {
                // The bare commas hold the places of the sixteen figures, so a failed sheet shows
                // empty fields and not zeros. The text is fixed by hand: it has to change along
                // with RUNNER_COUNT or FIGURE_GROUPS.
                record.Append(",false,,,,,,,,,,,,,,,,\n");
                return record;
            }
            record.Append(",true");
            return AppendFigures<Dollars::AsNumbers>(record, result, ',');
        });
    }

    void Malformed(OutputBuffer&, OutputBuffer& err, std::uint64_t line,
                   std::string_view reason) const override {
        ReportOnStandardError(err, line, reason);
    }
};

// One object per line (JSON Lines); the strings need no escaping, as in CSV.
class JsonWriter final : public SheetWriter {
public:
    void Start(OutputBuffer&) const override {}

    void Sheet(OutputBuffer& out, std::uint64_t line, const SheetFields& fields,
               const StakeResult& result) const override {
        out.AppendRecord(RecordRoom(fields), [&](RecordCursor record) {
            record.Append("{\"line\":");
            if (line != 0) {
                record.AppendInteger(line);
            } else {
                // The key stays present with null, so each object has the same keys whether or not
                // the sheet came from a batch.
                record.Append("null");
            }
            record.Append(",\"mode\":\"");
            record.Append(ModeName(fields.sheet.mode));
            record.Append("\",\"amount\":");
            record.AppendInteger(fields.sheet.amount);
            // Dividends are JSON strings because the accepted texts include forms such as "+2.5"
            // and ".5", which are not valid JSON numbers; this also keeps the digits as typed.
            record.Append(",\"dividends\":[\"");
            for (int row = 0; row < RUNNER_COUNT; ++row) {
                if (row > 0) record.Append("\",\"");
                record.Append(fields.dividendText[row]);
            }
            // Closes the last dividend's quote only; the array's bracket opens the fixed text of
            // either branch below.
            record.Append('"');
            if (!result.succeeded) {
                // Null replaces whole arrays, not their elements, so a reader should look at
                // "succeeded" before indexing. The keys repeat the names in FIGURE_GROUPS by hand
                // and must be kept the same.
                record.Append(
                    "],\"succeeded\":false,\"outlay\":null,\"return\":null,\"profit\":null,"
                    "\"total_outlay\":null}\n");
                return record;
            }
            record.Append("],\"succeeded\":true");
            for (const FigureGroup& group : FIGURE_GROUPS) {
                record.Append(",\"");
                record.Append(group.name);
                record.Append("\":");
                // The first figure is preceded by the bracket and later ones by a comma: 10, 20,
                // 30 come out as [10,20,30. This needs at least one row, or the closing bracket
                // would have no partner.
                char opening = '[';
                for (const std::int32_t dollars : result.*group.figures) {
                    record.Append(opening);
                    record.AppendInteger(dollars);
                    opening = ',';
                }
                record.Append(']');
            }
            record.Append(",\"total_outlay\":");
            record.AppendInteger(result.totalOutlay);
            record.Append("}\n");
            return record;
        });
    }

    void Malformed(OutputBuffer&, OutputBuffer& err, std::uint64_t line,
                   std::string_view reason) const override {
        ReportOnStandardError(err, line, reason);
    }
};

// Built before the program starts, with no guard to take at the first use.
const TextWriter TEXT_WRITER;
const CsvWriter CSV_WRITER;
const JsonWriter JSON_WRITER;

}  // namespace

// The reference is to an object with static lifetime: callers do not own it and may keep it for
// the whole run.
const SheetWriter& WriterFor(OutputFormat format) noexcept {
    switch (format) {
        case OutputFormat::Csv:
            return CSV_WRITER;
        case OutputFormat::Json:
            return JSON_WRITER;
        case OutputFormat::Text:
            break;
    }
    return TEXT_WRITER;
}

}  // namespace stakecalc
