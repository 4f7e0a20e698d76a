/*
 * Turns the arguments into a CliOptions and writes the help, version and usage texts. OPTIONS
 * feeds getopt_long's table, the refusal messages and the option section of the help, so that
 * these agree. ParseOptions steps over negative numbers itself, leaves the rest to getopt_long,
 * and reads on after an error, keeping the first one, because a later --help still wins. It prints
 * nothing: the outcome goes back in the struct. getopt_long keeps its place in globals (optind,
 * optarg, optopt), so two parses must not run at once.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "quoted.h"
#include "stakecalc/stake_form.h"
#include "stakecalc/version.h"

namespace stakecalc {

namespace {

// Written by hand, as is the synopsis in WriteHelp, so a change to an option's form in OPTIONS has
// to be made in both texts too.
constexpr std::string_view USAGE =
    "usage: stakecalc-cli [--format=text|csv|json] [--] MODE AMOUNT [DIVIDEND]...\n"
    "       stakecalc-cli [--format=text|csv|json] --batch [FILE]... | --help | --version\n";

enum OptionCode : int {
    // The codes of options with a short form are their letters: getopt_long returns the letter for
    // -h and the table's code for --help, so one case serves both.
    CODE_HELP = 'h',
    CODE_VERSION = 'V',
    // Options without a short form start at 256, past every character, so they cannot collide with
    // a letter, and ParseOptions can tell the two kinds apart by comparing with CODE_BATCH.
    CODE_BATCH = 256,
    CODE_FORMAT,
    CODE_END_OF_OPTIONS,  // "--", which getopt_long handles itself
};

// The options, in the order the help text lists them. The man page, the
// completion and the README are tested against this list.
struct OptionEntry {
    const char* name;  // without the dashes
    char shortName;    // 0: none
    bool takesValue;
    OptionCode code;
    const char* heading;  // how the help text writes the option
    const char* help;     // lines after the first are indented by the help text
};
constexpr OptionEntry OPTIONS[] = {
    {"batch", 0, false, CODE_BATCH, "--batch [FILE]...",
     "reads one sheet per line from the FILEs in order, or from\n"
     "standard input where no FILE is given and for a FILE of -:\n"
     "MODE AMOUNT and up to five DIVIDENDs separated by white space.\n"
     "Blank lines and lines starting with # are skipped, and so is a\n"
     "UTF-8 byte-order mark at the start of a file. The lines are\n"
     "numbered on across the files. Writes one line per sheet:\n"
     "  ok O1 O2 O3 O4 O5 R1 R2 R3 R4 R5 P1 P2 P3 P4 P5 TOTAL\n"
     "  fail\n"
     "  error: line N: REASON\n"
     "(outlays, returns and profits of rows 1 to 5, then the total\n"
     "outlay). Exit status 0, or 2 when a line was malformed. Every\n"
     "line is answered before the batch waits for more input, so a\n"
     "person or a program can take turns with it."},
    {"format", 0, true, CODE_FORMAT, "--format=FORMAT, --format FORMAT",
     "text  the table above, or the batch lines (the default);\n"
     "csv   a header row, then one record per sheet;\n"
     "json  one JSON object per sheet, one per line (JSON Lines).\n"
     "A csv or json record holds: line (the input line, empty or\n"
     "null for a sheet given as arguments), mode, amount, the five\n"
     "dividends as given, succeeded (true or false), then the five\n"
     "outlays, returns and profits and the total outlay as whole\n"
     "numbers without $ (empty or null when it did not succeed).\n"
     "csv columns: line,mode,amount,dividend1..dividend5,succeeded,\n"
     "outlay1..outlay5,return1..return5,profit1..profit5,total_outlay\n"
     "json keys: line, mode, amount, dividends, succeeded, outlay,\n"
     "return, profit (arrays of five), total_outlay.\n"
     "A malformed batch line gives no record; it is reported on\n"
     "standard error as \"stakecalc-cli: line N: REASON\"."},
    {"", 0, false, CODE_END_OF_OPTIONS, "--",
     "ends the options: what follows is MODE AMOUNT DIVIDEND...,\n"
     "even where it starts with a dash."},
    {"help", 'h', false, CODE_HELP, "-h, --help", "shows this text, whatever else is given."},
    {"version", 'V', false, CODE_VERSION, "-V, --version",
     "shows the name, the version, the copyright and the licence."},
};

// The column where an option's help starts, and where a heading may end to
// have its help on the same line.
constexpr std::size_t HELP_COLUMN = 12;
// Counted with the two leading spaces. "-V, --version" is 13 characters and ends at 15, so its
// help follows on the same line; "--batch [FILE]..." is 17, ends at 19 and gets a line of its own.
constexpr std::size_t SHORT_HEADING_END = 15;

struct FormatName {
    std::string_view name;
    OutputFormat format;
};
constexpr FormatName FORMAT_NAMES[] = {
    {"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};

// Takes the whole name in either case, CSV as well as csv, but no shortened one: js has another
// length than json and is passed over.
std::optional<OutputFormat> ParseFormatName(std::string_view text) noexcept {
    for (const FormatName& named : FORMAT_NAMES) {
        if (text.size() != named.name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // Only the given text is lowered, and only A to Z, whatever the locale; the names in
            // FORMAT_NAMES must therefore be lower case to match at all.
            same = same &&
                   (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == named.name[i];
        }
        if (same) return named.format;
    }
    return std::nullopt;
}

// A negative number such as -3.0 is a dividend, not an option.
bool IsNegativeNumber(const char* arg) noexcept {
    // For an empty argument or a lone dash the tests stop at the terminating zero, so nothing past
    // the string is read. Only the start is looked at: -.x counts as a number here and becomes an
    // operand. No option may have a digit or a dot as its short name.
    return arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// getopt_long's own messages are not ours: why a long option (the whole
// argument) was refused, by how many options its name begins.
std::string LongOptionError(std::string_view arg) {
    // For --form=csv the = is at 6, so 4 characters from index 2 are taken: form. Without an =,
    // find gives npos, and substr cuts the huge length down to the rest. The argument must have at
    // least two characters, or substr throws.
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    int matches = 0;
    for (const OptionEntry& option : OPTIONS) {
        if (option.code != CODE_END_OF_OPTIONS &&
            std::string_view(option.name).substr(0, name.size()) == name) {
            ++matches;
        }
    }
    // No two of the present names share a first letter, so a count above one takes an empty name,
    // as in --=csv.
    return Message({matches > 1 ? "ambiguous option " : "unknown option ", Quoted(arg)});
}

// The option is known, so the fault lies in its value, and takesValue tells which: an option that
// takes one was given none, and one that takes none was given one. The wording about FORMAT is
// fixed, so a second option with a value would need words of its own.
std::string OptionValueError(int code, std::string_view arg) {
    for (const OptionEntry& option : OPTIONS) {
        if (option.code != code) continue;
        if (option.takesValue) {
            return Message({"--", option.name, " needs a FORMAT (text, csv or json)"});
        }
        return Message({"--", option.name, " takes no value: ", Quoted(arg)});
    }
    return Message({"unknown option ", Quoted(arg)});
}

}  // namespace

CliOptions ParseOptions(const std::vector<std::string>& args) {
    std::vector<std::string> copies;  // getopt_long wants writable C strings
    copies.reserve(args.size() + 1);
    // getopt_long takes the first element for the program's name and starts reading at index 1.
    copies.emplace_back("stakecalc-cli");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of copies, which must not grow or change from here on:
    // a short string keeps its characters inside itself, so moving it would leave the pointer
    // dangling.
    for (std::string& copy : copies) argv.push_back(copy.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    std::vector<option> table;
    std::string shortOptions = "-";  // operands in place, so that they keep their order
    for (const OptionEntry& entry : OPTIONS) {
        if (entry.code == CODE_END_OF_OPTIONS) continue;
        // With a null flag pointer getopt_long returns the entry's code instead of storing it
        // somewhere.
        table.push_back(
            {entry.name, entry.takesValue ? required_argument : no_argument, nullptr, entry.code});
        // Gives "-hV" with the present list. A short option that takes a value would also need a
        // colon after its letter.
        if (entry.shortName != 0) shortOptions += entry.shortName;
    }
    table.push_back({nullptr, 0, nullptr, 0});

    CliOptions options;
    bool batch = false;
    std::optional<CliOptions::Action> shown;  // --help or --version, whichever came first
    // optind 0 restarts getopt_long, in glibc and in mingw-w64; a first call
    // on no arguments does that, so that the loop can step over negative
    // numbers from the start.
    opterr = 0;
    optind = 0;
    char* noArguments[] = {argv[0], nullptr};
    // Leaves optind at 1. Were it still 0 at the loop's first check, argv[0] would be looked at
    // and a negative number in first place would reach getopt_long as an option.
    getopt_long(1, noArguments, shortOptions.c_str(), table.data(), nullptr);
    for (;;) {
        // Only an argument in option position is tested. In "--format -3" getopt_long takes -3 as
        // the value before this check can see it.
        if (optind < argc && IsNegativeNumber(argv[optind])) {
            options.operands.emplace_back(argv[optind++]);
            continue;
        }
        const int before = optind;
        const int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), table.data(), nullptr);
        // Comes at the end of the arguments or after "--", with optind then at the first argument
        // behind it.
        if (code == -1) break;
        switch (code) {
            // The leading dash in shortOptions makes getopt_long return an operand as code 1, with
            // its text in optarg.
            case 1:
                options.operands.emplace_back(optarg);
                break;
            case CODE_HELP:
                if (!shown) shown = CliOptions::Action::Help;
                break;
            case CODE_VERSION:
                if (!shown) shown = CliOptions::Action::Version;
                break;
            case CODE_BATCH:
                batch = true;
                break;
            case CODE_FORMAT:
                if (const std::optional<OutputFormat> format = ParseFormatName(optarg)) {
                    // Of several valid formats the last one counts, whereas of several errors the
                    // first is kept.
                    options.format = *format;
                } else if (options.error.empty()) {
                    options.error = Message(
                        {"unknown format ", Quoted(optarg), " (expected text, csv or json)"});
                }
                break;
            default: {
                if (!options.error.empty()) break;
                // optind moves on only when an argument is finished. In -xh the refused x leaves
                // it in place, so the argument is at before; in -hx it has moved one past.
                const std::string_view arg = argv[optind > before ? optind - 1 : before];
                // optopt is the refused letter, the code of a long option whose value was wrong,
                // or 0 for an unknown long name. The test for "--" is needed because --help=x also
                // gives a letter, 'h', yet belongs to OptionValueError.
                if (optopt != 0 && optopt < CODE_BATCH && arg.substr(0, 2) != "--") {
                    const char option[] = {'-', static_cast<char>(optopt)};
                    options.error = Message({"unknown option ", Quoted({option, sizeof option})});
                } else if (optopt != 0) {
                    options.error = OptionValueError(optopt, arg);
                } else {
                    options.error = LongOptionError(arg);
                }
                break;
            }
        }
    }
    // Takes what follows "--" unread, so that --help or -x there is an operand.
    for (int i = optind; i < argc; ++i) options.operands.emplace_back(argv[i]);

    if (shown) {
        options.action = *shown;
        // Drops the error, so that --format=xml --help shows the help. For a sheet or a batch the
        // error stays beside the action, and the caller has to look at it first.
        options.error.clear();
    } else if (batch) {
        options.action = CliOptions::Action::Batch;
    }
    return options;
}

// Appends without checking for failed writes: the buffer remembers the first one, and the caller
// learns of it when flushing.
void WriteHelp(OutputBuffer& out) {
    out.Append(
        "Usage: stakecalc-cli [--format=FORMAT] [--] MODE AMOUNT [DIVIDEND]...\n"
        "       stakecalc-cli [--format=FORMAT] --batch [FILE]...\n"
        "       stakecalc-cli --help | --version\n"
        "\n"
        "Works out the stakes on up to five runners in one race at tote odds, as the\n"
        "calculator window does.\n"
        "\n"
        "  MODE      what AMOUNT means (upper or lower case):\n"
        "              bet     the most to stake on all runners together\n"
        "              return  the return wanted from whichever runner wins\n"
        "              profit  the profit wanted from whichever runner wins\n"
        "  AMOUNT    whole dollars: an optional sign and digits, from -2147483648\n"
        "            to 2147483647\n"
        "  DIVIDEND  what a one-dollar stake pays back if the runner wins, for rows\n"
        "            1 to 5 in order; at most five, rows not given are 0. A decimal\n"
        "            number such as 2.5, 3, .5 or 1e1; a runner takes part when its\n"
        "            dividend is greater than 0.\n"
        "\n"
        "AMOUNT and each DIVIDEND must be a number from its first character to\n"
        "its last (unlike the window, which reads 2.5x as 2.5); hexadecimal, inf\n"
        "and nan are refused, and so is a DIVIDEND past the float range (one\n"
        "that rounds to infinity as a float, such as 1e39 or -1e400).\n"
        "\n"
        "Prints the outlay, return and profit of all five rows and the total\n"
        "outlay in whole dollars, exit status 0; a sheet on which no runner takes\n"
        "part shows $0 throughout, as the window does. When no spread of stakes\n"
        "shows a profit on every runner taking part, and when a figure would\n"
        "pass $2147483647 (32 bits), prints\n"
        "    ");
    std::string_view failure = FAILURE_MESSAGE;
    // The text before ends in four spaces, which indent the message's first line; each line break
    // inside the message is followed by four more. The last line's break comes from the text
    // after.
    for (std::size_t lineEnd; (lineEnd = failure.find('\n')) != std::string_view::npos;) {
        out.Append(failure.substr(0, lineEnd + 1));
        out.Append("    ");
        failure.remove_prefix(lineEnd + 1);
    }
    out.Append(failure);
    out.Append(
        "\n"
        "and exits with status 1. A malformed argument is reported on standard\n"
        "error with a usage line, exit status 2.\n"
        "\n"
        "Long options may be shortened to any unambiguous start (--form=csv),\n"
        "and short ones given together (-hV).\n"
        "\n");
    for (const OptionEntry& option : OPTIONS) {
        const std::string_view heading = option.heading;
        out.Append("  ");
        out.Append(heading);
        // A short heading shares its first line with the help; a long one
        // has a line of its own.
        std::size_t column = 2 + heading.size();
        if (column > SHORT_HEADING_END) {
            out.Append('\n');
            column = 0;
        }
        // Help beside a heading starts at least two spaces after it: "-h, --help" ends at 12, so
        // its help starts at 14, while "--" ends at 4 and its help starts at 12. The indent is
        // never less than the column, so the subtraction below cannot wrap.
        std::size_t indent = column == 0 ? HELP_COLUMN : std::max(HELP_COLUMN, column + 2);
        for (std::string_view help = option.help; !help.empty();) {
            const std::size_t lineEnd = std::min(help.find('\n'), help.size());
            out.AppendSpaces(indent - column);
            out.Append(help.substr(0, lineEnd));
            out.Append('\n');
            // Skips the line break too. The last line has none, and the min keeps the step within
            // the text.
            help.remove_prefix(std::min(lineEnd + 1, help.size()));
            column = 0;
            indent = HELP_COLUMN;
        }
    }
    out.Append(
        "\n"
        "Exit status: 0 figures shown (a batch: every line understood), 1 no\n"
        "solution, 2 an argument or a batch line not understood, 3 reading the\n"
        "input or writing the output failed (a message on standard error; none\n"
        "when the reader of the output has gone away).\n"
        "\n"
        "Examples:\n"
        "  stakecalc-cli bet 100 2.5 4.0 6.0\n"
        "  stakecalc-cli --format=csv --batch sheets.txt > stakes.csv\n");
}

void WriteVersion(OutputBuffer& out) {
    out.Append("stakecalc-cli " STAKECALC_VERSION_TEXT "\n" STAKECALC_COPYRIGHT
               "\n"
               "Licence: MIT (see the LICENSE file).\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n");
}

void WriteUsage(OutputBuffer& err) { err.Append(USAGE); }

}  // namespace stakecalc
