// tres: builds, lists and unpacks resource packages (.tres).
#include "tools/tres/CResFilesPackage.h"
#include "tools/tres/TresCommand.h"

#include <QApplication>

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Handled before QApplication exists, so the commands need no display.
    if (!IsDialogCommand(args)) return RunTresCommand(args, std::cout, std::cerr);
    QApplication app(argc, argv);
    // Must follow the QApplication constructor, which on Unix adopts the user's locale; this
    // restores "." as the decimal point for C number functions.
    std::setlocale(LC_NUMERIC, "C");
    CResFilesPackage dialog;
    dialog.DoModal();
    return 0;
}
