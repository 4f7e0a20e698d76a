// The command line's options: their one list, from which getopt_long's table
// and the help text come, and the struct a run is decided by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output_buffer.h"
#include "sheet_writers.h"

namespace stakecalc {

struct CliOptions {
    enum class Action { Sheet, Batch, Help, Version };
    Action action = Action::Sheet;
    OutputFormat format = OutputFormat::Text;
    // MODE AMOUNT DIVIDEND... for a sheet; the files for a batch.
    std::vector<std::string> operands;
    std::string error;  // why the arguments were refused; empty if not
};

// --help and --version win over whatever else is given, the first of them
// given counting; after "--" every argument is an operand.
CliOptions ParseOptions(const std::vector<std::string>& args);

void WriteHelp(OutputBuffer& out);
void WriteVersion(OutputBuffer& out);
void WriteUsage(OutputBuffer& err);  // the short reminder after an error

}  // namespace stakecalc
