// What the GUI benchmarks share: one application object, a scratch folder of
// their own that holds the data folder, and dialogs that answer nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/Dialogs.h"

namespace benchqt {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline QApplication& qapp() {
    static int argc = 1;
    static char* argv[] = {(char*)"bench", nullptr};
    // Never destroyed: Qt's input devices outlive a static application object.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A fresh folder /tmp/<name>.XXXXXX, made once per process; XDG_DATA_HOME
// points below it, so the benchmark never touches the real data folder.
inline std::string& scratchRoot(const char* name) {
    static std::string root = [name] {
        std::string tmpl = std::string("/tmp/") + name + ".XXXXXX";
        std::string d = ::mkdtemp(&tmpl[0]) ? tmpl : "/tmp";
        ::setenv("XDG_DATA_HOME", (d + "/share").c_str(), 1);
        return d;
    }();
    return root;
}

inline platform::ScriptedDialogs& quietDialogs() {
    static platform::ScriptedDialogs d;
    return d;
}

// A benchmark program's main: offscreen unless told otherwise, the scratch
// folder made before anything reads XDG_DATA_HOME, and removed at the end.
inline int runBenchmarks(int argc, char** argv, std::string& (*root)()) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    root();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root(), ec);
    return 0;
}

}  // namespace benchqt
