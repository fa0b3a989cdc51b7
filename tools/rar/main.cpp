// rar: the archiver Bundlex and Unbundlex run from their program folder.
#include "tools/rar/RarCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    return RunRarCommand(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
