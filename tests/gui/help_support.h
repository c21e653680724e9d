// The help commands as the tests run them: a stub xdg-open on a test-only
// PATH stands for the desktop's program that opens the help.
#pragma once

#include <QTest>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestEnv.h"

namespace helptest {

struct HelpOutcome {
    std::string opened;  // the file handed to xdg-open ("" when it never ran)
    std::vector<platform::ScriptedDialogs::Shown> boxes;
};

// Runs a help command with an xdg-open that ends with code (-1: there is no
// xdg-open at all) and waits for what follows its end.
inline HelpOutcome runHelp(const testenv::TempDataHome& home, platform::ScriptedDialogs& dialogs, int code,
                           const std::function<void()>& command) {
    testenv::StubPrograms stubs(home.path("bin"));
    const std::string args = home.path("xdg-open-args");
    ::unlink(args.c_str());
    ::unlink((stubs.dir() + "/xdg-open").c_str());
    if (code >= 0) stubs.add("xdg-open", args, code);
    dialogs.clear();
    command();
    (void)QTest::qWaitFor([&] { return !dialogs.shown.empty() || (code == 0 && !testenv::readFile(args).empty()); }, 60000);
    // An opened help shows nothing afterwards either.
    if (code == 0) QTest::qWait(300);
    HelpOutcome out;
    out.opened = testenv::readFile(args);
    if (!out.opened.empty() && out.opened.back() == '\n') out.opened.pop_back();
    out.boxes = dialogs.shown;
    return out;
}

}  // namespace helptest
