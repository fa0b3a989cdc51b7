// A stand-in for a running main program: holds its mutex and serves its
// window title. Asked to close, it exits a moment later and notes what the
// watched file held as it went.
//   vexalin-standin WATCHED READY REPORT
#include "platform/ipc.h"

#include <QCoreApplication>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    QCoreApplication app(argc, argv);
    LONG lastError = 0;
    auto mutex = ipc::NamedMutex::Create("Vexaln", true, &lastError);
    if (!mutex || lastError == ERROR_ALREADY_EXISTS) return 3;
    const std::string watched = argv[1], report = argv[3];
    ipc::WindowMessageServer server([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_CLOSE) return 0;
        // Ends a little later, as a real program's clean-up takes a while,
        // and notes what the file held as it went.
        QTimer::singleShot(300, [&] {
            std::ifstream in(watched, std::ios::binary);
            const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(report, std::ios::binary) << "closing with: " << held;
            QCoreApplication::quit();
        });
        return 0;
    });
    if (!server.Listen("Vexalin V3.5")) return 4;
    std::ofstream(argv[2]) << "ready";
    return app.exec();
}
