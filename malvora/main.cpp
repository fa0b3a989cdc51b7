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

    // SIGTERM and SIGINT close the frame as a close from outside does; one
    // that comes while the program starts is taken once its loop runs.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        std::signal(SIGTERM, OnTerminate);
        std::signal(SIGINT, OnTerminate);
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [&app](int fd) {
            char buffer[16];
            [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
            app.CloseMainWindow();
        });
    }

    std::vector<std::string> arguments = process::Arguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    char* cwd = ::getcwd(nullptr, 0);
    const std::string commandLine = CMalvoraApp::AbsoluteCommandLine(process::ExecutablePath(), arguments, cwd ? cwd : "");
    std::free(cwd);

    if (!app.InitInstance(files::ProgramFolder(), commandLine)) return app.ExitCode();
    app.GetMainWnd()->SetQuitOnDestroy(true);
    return RunApplication();
}
