#include <cstdio>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "text/CodePageText.h"
#include "tools/patrol/PatrolCommandLine.h"
#include "tools/patrol/PatrolService.h"
#include "tools/patrol/SignalStop.h"

// navoket-patrol: the patrol without windows, for a terminal, cron or a
// systemd user service. See PatrolCommandLine.cpp for its options.
int main(int argc, char** argv) {
    // Before any thread: every later thread inherits the blocked signals.
    navoket::SignalStop signals;
    const navoket::PatrolCommand command =
        navoket::readPatrolCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.options) {
        std::fputs(command.message.c_str(), command.toStandardError ? stderr : stdout);
        return command.exitStatus;
    }
    // What the windows would show in a box (a damaged history moved aside)
    // goes to the journal.
    navoket::setMessageBoxPresenter([](const navoket::Text& text, const navoket::Text&, unsigned) {
        std::fprintf(stderr, "navoket-patrol: %s\n", navoket::ansiToUtf8(text).c_str());
    });
    const int status = navoket::runPatrolService(*command.options, signals.token(), stdout);
    // A single check cut short by a signal has no verdict: say so as shells do.
    if (command.options->once && signals.signal() != 0) {
        return 128 + signals.signal();
    }
    return status;
}
