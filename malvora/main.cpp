// Malvora: the planning program. One instance runs; a second start hands its
// case to it and ends.
#include "analysis/AnalysisParts.h"
#include "app/CMalvoraApp.h"
#include "app/PanelPartFactory.h"
#include "controls/DebugLogStream.h"
#include "gum/GumParts.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "treatment/TreatmentParts.h"

#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    // Nothing more can be done in a signal handler when the pipe is full.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int, char**) {
    platform::EnsureApplication();
    // The libraries below the debug log trace into it too.
    trace::SetLog(&DebugLog());
    // The parts each library linked here makes for the working panel.
    PanelPartFactory parts;
    RegisterTreatmentParts(parts);
    RegisterGumParts(parts);
    RegisterAnalysisParts(parts);
    CMalvoraApp app(&parts);

    // SIGTERM and SIGINT close the frame as a close from outside does. One
    // that comes while the program starts waits in the pipe: the notifier is
    // made once the frame ends the program when it goes (a wait inside the
    // start runs events, and a close then would leave the loop without a window).
    const bool signalsTaken = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0;
    if (signalsTaken) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        std::signal(SIGTERM, OnTerminate);
        std::signal(SIGINT, OnTerminate);
    }

    std::vector<std::string> arguments = process::Arguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    char* cwd = ::getcwd(nullptr, 0);
    const std::string commandLine = CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), arguments, cwd ? cwd : "");
    std::free(cwd);

    if (!app.InitInstance(files::ProgramFolder(), commandLine)) return app.ExitCode();
    app.GetMainWnd()->SetQuitOnDestroy(true);
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalsTaken) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&app](int fd) {
            char buffer[16];
            [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
            app.CloseMainWindow();
        });
    }
    return RunApplication();
}
