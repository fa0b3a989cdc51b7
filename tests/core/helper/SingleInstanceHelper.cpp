// A program that starts the way Malvora does, for the single-instance tests.
//   single_instance_helper OUTDIR [ARGS...]
// The first instance takes the mutex "Vexaln", listens as the window
// "Vexalin V3.5", writes OUTDIR/ready-<pid>, and on message 0x530 appends the
// value toothdataForOpen (one line) to OUTDIR/received. A later instance finds
// the mutex taken, stores its command line in toothdataForOpen, sends 0x530
// and exits with 10 when the running instance has handled it.
#include "core/VexalinRegEditInfo.h"
#include "platform/fs.h"
#include "platform/ipc.h"
#include "platform/process.h"

#include <QCoreApplication>

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string out = argv[1];
    const std::string title = "Vexalin V3.5";

    LONG error = 0;
    auto mutex = ipc::NamedMutex::Create("Vexaln", true, &error);
    if (!mutex) return 3;
    if (error == ERROR_ALREADY_EXISTS) {
        if (!ipc::FindWindowByTitle(title)) return 4;
        VexalinRegEditInfo::SetToothDataForOpen(process::CommandLine());
        LRESULT result = 0;
        if (!ipc::SendMessageToWindow(title, WM_MALVORA_OPEN, 0, 0, &result)) return 5;
        return result == 1 ? 10 : 6;
    }

    QCoreApplication app(argc, argv);
    std::string received;
    ipc::WindowMessageServer frame([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_MALVORA_OPEN) return 0;
        std::string commandLine;
        VexalinRegEditInfo::GetToothDataForOpen(commandLine);
        received += commandLine + "\n";
        files::ReplaceFile(out + "/received", received);
        return 1;
    });
    if (!frame.Listen(title)) return 7;
    files::ReplaceFile(out + "/ready-" + std::to_string(getpid()), "ready");
    return app.exec();
}
