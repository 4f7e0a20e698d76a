#include <exception>

#include "stakecalc/process_system.h"

int main(int argc, char** argv) {
    stakecalc::ProcessSystem system;
    try {
        return stakecalc::RunCli({argv + (argc > 0 ? 1 : 0), argv + argc}, system);
    } catch (const std::exception&) {
        // Only memory can run out: a line too long to hold.
        constexpr const char message[] = "stakecalc-cli: out of memory\n";
        system.StandardError().Write(message, sizeof message - 1);
        return stakecalc::STATUS_IO_FAILED;
    }
}
