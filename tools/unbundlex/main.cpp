// Unbundlex: installs the package named on its command line (the file
// manager starts it for a .qz file) and deletes it when all went in.
#include "platform/fs.h"
#include "tools/unbundlex/RxFilesPackage.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '\0') {
        std::cerr << "usage: Unbundlex PACKAGE.qz\n";
        return 2;
    }
    return RunUnbundlex(argv[1], files::ProgramFolder(), std::cout);
}
