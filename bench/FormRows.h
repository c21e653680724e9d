// The program's ten data-entry forms for the benchmarks, made once, and one
// learner's rows as the forms collect them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/DataForms.h"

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

}  // namespace benchforms
