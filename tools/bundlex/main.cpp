// Bundlex: packs a tooth-data folder and program update files into a .qz
// package on the desktop.
#include "platform/fs.h"
#include "tools/bundlex/CBundlexDlg.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    CBundlexDlg dialog(files::ProgramFolder());
    dialog.DoModal();
    return 0;
}
