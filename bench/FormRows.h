// The program's ten data-entry forms for the benchmarks, made once, and one
// learner's rows as the forms collect them.
#pragma once

#include <sqlite3.h>

#include <functional>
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

// The table of learner n of the benchmarks' documents.
inline std::string learnerTable(int n) { return "PESEL" + std::to_string(80010100000LL + n); }

// Learner n's text in a control: names and number told apart, the rest numbered.
inline std::string learnerValue(const std::string& comp, int n) {
    if (comp == "Nazwisko_DATA_EDIT") return "Nazwisko" + std::to_string(n % 97);
    if (comp == "Imie_DATA_EDIT") return "Imi\xea" + std::to_string(n);
    if (comp == "NumerPesel_DATA_EDIT") return learnerTable(n).substr(5);
    return "warto\x9c\xe6 " + std::to_string(n);
}

using LearnerValue = std::function<std::string(const std::string& comp, int n)>;

inline void exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Learner n's table made anew with the forms' rows, inside the caller's transaction.
inline void writeLearner(sqlite3* db, int n, const LearnerValue& value = learnerValue) {
    const std::string t = learnerTable(n);
    exec(db, "drop table if exists `" + t + "`");
    exec(db, "create table `" + t + "`( id TEXT, comp_name TEXT, value TEXT )");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("insert into `" + t + "`( `id`, `comp_name`, `value` ) values( ?, ?, ? )").c_str(), -1,
                       &st, nullptr);
    for (const auto& r : learnerRows()) {
        const std::string v = value(r.second, n);
        sqlite3_bind_text(st, 1, r.first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r.second.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, v.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// A scratch document of that many learners (one transaction, not flushed).
inline void writeDocument(const std::string& path, int learners, const LearnerValue& value = learnerValue) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "pragma synchronous=off");
    exec(db, "begin");
    for (int n = 0; n < learners; ++n) writeLearner(db, n, value);
    exec(db, "commit");
    sqlite3_close(db);
}

}  // namespace benchforms
