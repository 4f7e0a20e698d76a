// The process's own input and output for the command line: file descriptors
// read and written directly, no C or C++ stream in between.
#pragma once

#include <memory>

#include "stakecalc/cli.h"

namespace stakecalc {

// Standard input, output and error, and the files a batch names.
class ProcessSystem final : public CliSystem {
public:
    ProcessSystem();
    ~ProcessSystem() override;
    ProcessSystem(const ProcessSystem&) = delete;
    ProcessSystem& operator=(const ProcessSystem&) = delete;

    ByteInput& StandardInput() override;
    ByteOutput& StandardOutput() override;
    ByteOutput& StandardError() override;
    std::unique_ptr<ByteInput> Open(const char* path, int& error) override;

private:
    struct Descriptors;
    std::unique_ptr<Descriptors> m_descriptors;
};

}  // namespace stakecalc
