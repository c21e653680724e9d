// Shared helpers of the document store tests.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/core/Progress.h"
#include "storage/classFunction.h"
#include "support/TestEnv.h"

namespace doctest {

using Row = std::array<std::string, 3>;  // id, comp_name, value
using Rows = std::vector<Row>;

inline RecordList<structDataRow> toList(const Rows& rows) {
    RecordList<structDataRow> list;
    for (const auto& r : rows) {
        auto rec = std::make_unique<structDataRow>();
        rec->id = r[0];
        rec->comp_name = r[1];
        rec->value = r[2];
        list.push_back(std::move(rec));
    }
    return list;
}

inline Rows fromList(const RecordList<structDataRow>& list) {
    Rows rows;
    for (const auto& r : list) rows.push_back({r->id, r->comp_name, r->value});
    return rows;
}

// The rows as stored in the file, read with bare statements.
inline Rows storedRows(const std::string& path, const std::string& table) {
    Rows rows;
    CppSQLite3DB db;
    db.OpenFile(path);
    CppSQLite3Query q = db.RunQuery("select id, comp_name, value from " + sqltext::ident(table));
    while (!q.AtEnd()) {
        rows.push_back({q.StringAt(0, ""), q.StringAt(1, ""), q.StringAt(2, "")});
        q.Step();
    }
    return rows;
}

inline bool hasTable(const std::string& path, const std::string& table) {
    CppSQLite3DB db;
    db.OpenFile(path);
    return db.HasTable(table);
}

// A learner as the forms hand it over: the learner form's rows, then
// certificate rows up to count rows in all.
inline Rows learnerRows(const std::string& surname, const std::string& firstName, const std::string& pesel,
                        std::size_t count = 318) {
    Rows rows = {{"DANE UCZNIA", "Imie_DATA_EDIT", firstName},
                 {"DANE UCZNIA", "UrodzonyDnia_DATA_EDIT", "12.03"},
                 {"DANE UCZNIA", "Plec_DATA_COMBOBOX", testenv::A("mężczyzna")},
                 {"DANE UCZNIA", "UrodzonyRok_DATA_COMBOBOX", "1990"},
                 {"DANE UCZNIA", "UrodzonyMiasto_DATA_COMBOBOX", testenv::A("Łódź")},
                 {"DANE UCZNIA", "UrodzonyWoj_DATA_COMBOBOX", testenv::A("łódzkie")},
                 {"DANE UCZNIA", "NrDziennika_DATA_EDIT", "7"},
                 {"DANE UCZNIA", "Nazwisko_DATA_EDIT", surname},
                 {"DANE UCZNIA", "NumerPesel_DATA_EDIT", pesel}};
    for (std::size_t i = rows.size(); i < count; ++i)
        rows.push_back({"WELMINENIE " + std::to_string(1 + i % 9), "ZMIENNA_Pole" + std::to_string(i) + "_STR1_DATA_EDIT",
                        surname + " " + std::to_string(i)});
    return rows;
}

// Records what a store routine does with a progress window.
class RecordingProgress : public platform::Progress {
public:
    enum Slot { Wait, Import };
    explicit RecordingProgress(Slot s) : slot(s) {
        if (slot == Wait) platform::setWaitProgress(this);
        else platform::setImportProgress(this);
    }
    ~RecordingProgress() override {
        if (slot == Wait) platform::setWaitProgress(nullptr);
        else platform::setImportProgress(nullptr);
    }
    void setRange(int mn, int mx) override {
        min = mn;
        max = mx;
        events.push_back("range " + std::to_string(mn) + ".." + std::to_string(mx));
    }
    void setPosition(int p) override { pos = p; }
    int position() const override { return pos; }
    void setLabel(const std::string& text) override {
        labels.push_back(text);
        events.push_back("label " + text);
    }

    Slot slot;
    int min = 0, max = 100, pos = 0;
    std::vector<std::string> labels;
    std::vector<std::string> events;
};

// Makes a file unwritable for the life of the guard, also for root (which
// ignores the mode bits): the immutable flag then. ok() is false when neither works.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string p) : path(std::move(p)) {
        if (::geteuid() != 0) {
            done = ::chmod(path.c_str(), 0400) == 0;
            return;
        }
        done = setFlag(true);
    }
    ~ReadOnlyFile() {
        if (!done) return;
        if (::geteuid() != 0) ::chmod(path.c_str(), 0600);
        else setFlag(false);
    }
    bool ok() const { return done; }

private:
    bool setFlag(bool on) {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool res = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (res) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            res = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return res;
    }
    std::string path;
    bool done = false;
};

// Every Polish letter, an apostrophe and a backquote, as Windows-1250 bytes.
inline std::string polishText() { return testenv::A("O'Brien-Żółć `ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ`"); }

}  // namespace doctest
