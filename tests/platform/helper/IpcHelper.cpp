// A second process for the platform tests.
//   hold-mutex NAME READY    takes the named mutex, writes "owned" or "exists" to READY, sleeps
//   serve-window TITLE READY listens as a window titled TITLE, writes "listening" to READY, and
//                            answers each message with message + 2*wParam + lParam; message
//                            0x401 first sleeps and then writes READY.handled; WM_CLOSE ends it
#include "platform/fs.h"
#include "platform/ipc.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1], name = argv[2], ready = argv[3];
    if (mode == "hold-mutex") {
        LONG error = 0;
        auto m = ipc::NamedMutex::Create(name, true, &error);
        if (!m) return 3;
        files::ReplaceFile(ready, error == ERROR_ALREADY_EXISTS ? "exists" : "owned");
        for (;;) pause();
    }
    if (mode == "serve-window") {
        QCoreApplication app(argc, argv);
        ipc::WindowMessageServer server([&](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == 0x401) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                files::ReplaceFile(ready + ".handled", "yes");
            }
            if (msg == WM_CLOSE) QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return static_cast<LRESULT>(msg + 2 * wp) + lp;
        });
        std::string error;
        if (!server.Listen(name, &error)) {
            files::ReplaceFile(ready, "failed: " + error);
            return 4;
        }
        files::ReplaceFile(ready, "listening");
        return app.exec();
    }
    return 2;
}
