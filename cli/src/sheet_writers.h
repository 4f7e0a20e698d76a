// One writer per output format: how each answer of a run is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "output_buffer.h"
#include "stakecalc/cli.h"

namespace stakecalc {

enum class OutputFormat { Text, Csv, Json };

// Line 0 stands for the sheet given as arguments; batch lines count from 1.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // Before the first answer of a run (a heading, say).
    virtual void Start(OutputBuffer& out) const = 0;
    // A sheet understood and calculated.
    virtual void Sheet(OutputBuffer& out, std::uint64_t line, const SheetFields& fields,
                       const StakeResult& result) const = 0;
    // A batch line not understood, for `reason`.
    virtual void Malformed(OutputBuffer& out, OutputBuffer& err, std::uint64_t line,
                           std::string_view reason) const = 0;
};

const SheetWriter& WriterFor(OutputFormat format) noexcept;

}  // namespace stakecalc
