// The program's ten data-entry forms for the benchmarks, made once, and one
// learner's rows as the forms collect them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "bench/BenchQt.h"

namespace benchforms {

inline void setUpForms() {
    static bool done = false;
    if (done) return;
    done = true;
    app::createSchoolAndLearnerForms();
    app::createCertificateForms();
}

// One learner's rows as the ten forms collect them (id and control name).
inline const std::vector<std::pair<std::string, std::string>>& learnerRows() {
    static std::vector<std::pair<std::string, std::string>> rows = [] {
        setUpForms();
        RecordList<structDataRow> list;
        app::FormSet& set = app::dataForms();
        set.learner.collect(&list);
        for (auto& c : set.cert) c.collect(&list);
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& r : list) out.push_back({r->id, r->comp_name});
        return out;
    }();
    return rows;
}

// The main window after start-up with the ten forms, and one learner's rows
// as the forms collect them (the caller's scratch folder made first).
inline TFGlowna* startedMainWindow(RecordList<structDataRow>* rows) {
    benchqt::qapp();
    benchqt::quietDialogs();
    auto* m = new TFGlowna;
    m->strProgramDir = WEL_STAGE_DIR;
    vFunInitMainWindow(m);
    setUpForms();
    app::FormSet& set = app::dataForms();
    set.learner.collect(rows);
    for (auto& c : set.cert) c.collect(rows);
    return m;
}

}  // namespace benchforms
