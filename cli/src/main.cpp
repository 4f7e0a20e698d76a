#include <iostream>

#include "stakecalc/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);  // batch input of thousands of lines
    return stakecalc::RunCli({argv + 1, argv + argc}, std::cin, std::cout, std::cerr);
}
