/*
 * Plays a prepared list of reports to a window as if an arm were sending them. The calls build on
 * each other: Begin keeps the window, Connect succeeds only after that and with a script, and
 * SetUpdateType starts the posting. Post sends one line at a time, called from a chain of
 * single-shot timers or, when driven, from PostNext. Stop takes back these steps but keeps the
 * place in the script.
 */
#include "platform/ScriptedArm.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/window.h"

#include <QObject>
#include <QTimer>

#include <cstdlib>
#include <sstream>

std::unique_ptr<ArmDevice> MakeArmDevice() { return ScriptedArm::FromEnvironment(); }

ScriptedArm::ScriptedArm() = default;

ScriptedArm::ScriptedArm(std::vector<std::string> lines, bool drivenByCalls) : driven(drivenByCalls) {
    // Set even when no line parses: an empty script still connects and then posts nothing, unlike
    // no script at all.
    script.emplace();
    for (const std::string& text : lines)
        if (std::optional<Line> line = Parse(text)) script->push_back(*line);
}

ScriptedArm::~ScriptedArm() { Stop(); }

std::unique_ptr<ScriptedArm> ScriptedArm::FromEnvironment() {
    const char* path = std::getenv(kScriptVariable);
    std::string text;
    if (!path || !*path || !files::ReadFile(path, text)) return std::make_unique<ScriptedArm>();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return std::make_unique<ScriptedArm>(std::move(lines), false);
}

std::optional<ScriptedArm::Line> ScriptedArm::Parse(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string first;
    if (!(in >> first)) return std::nullopt;
    Line line;
    if (first == "disconnect") {
        line.disconnect = true;
        return line;
    }
    std::istringstream number(first);
    number.imbue(std::locale::classic());
    if (!(number >> line.record.tip[0]) || !(in >> line.record.tip[1] >> line.record.tip[2] >> line.record.buttons))
        return std::nullopt;
    int delay = 0;
    if (!(in >> delay)) return line;
    line.delayMs = delay < 0 ? 0 : delay;
    ArmRecord& r = line.record;
    // An incomplete triple counts as left out: "1 2 3 0 10 4 5" lacks the third reading, so all
    // three go back to 0.
    if (!(in >> r.queryDoubles[0] >> r.queryDoubles[1] >> r.queryDoubles[2])) {
        std::fill(r.queryDoubles, r.queryDoubles + 3, 0.0);
        return line;
    }
    if (!(in >> r.queryFloats[0] >> r.queryFloats[1] >> r.queryFloats[2])) std::fill(r.queryFloats, r.queryFloats + 3, 0.0f);
    return line;
}

bool ScriptedArm::Begin(HWND window) {
    if (!window) return false;
    receiver = window;
    begun = true;
    return true;
}

bool ScriptedArm::InstallErrorHandler(int) { return begun; }

bool ScriptedArm::Connect() {
    connected = begun && script.has_value();
    return connected;
}

bool ScriptedArm::SetUpdateType(int, int) {
    if (!connected) return false;
    running = true;
    if (!driven) ScheduleNext();
    return true;
}

void ScriptedArm::Stop() {
    running = false;
    connected = false;
    begun = false;
    // Destroying the timers' context object cancels a pending shot, so its lambda can't run on a
    // stopped or destroyed arm.
    timers.reset();
}

bool ScriptedArm::PostNext() { return driven && Post(); }

bool ScriptedArm::Post() {
    if (!running || !script || next >= script->size()) return false;
    const Line& line = (*script)[next++];
    if (line.disconnect) {
        running = false;
        PostMessage(receiver, RegisterWindowMessage(kDisconnectMessage), 0, 0);
        return true;
    }
    // The message carries a pointer that is read later. Appending to a deque leaves its existing
    // elements in place; a vector could move them.
    records.push_back(line.record);
    PostMessage(receiver, RegisterWindowMessage(kUpdateMessage), 0, reinterpret_cast<LPARAM>(&records.back()));
    return true;
}

void ScriptedArm::ScheduleNext() {
    if (!running || !script || next >= script->size()) return;
    if (!timers) timers = std::make_unique<QObject>();
    // The wait is that of the line about to go out. The one after it is scheduled only once this
    // is posted, and a disconnect ends the chain by clearing running.
    QTimer::singleShot((*script)[next].delayMs, timers.get(), [this] {
        if (Post()) ScheduleNext();
    });
}
