// Records the document store hands to the forms and the main window.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One stored value: the row id ("DANE UCZNIA", "WELMINENIE 1" ...), the
// control's name and its text, all Windows-1250 bytes. Texts are kept whole.
struct structDataRow {
    std::string id;
    std::string comp_name;
    std::string value;
};

// One schema object name of an SQLite file (whole, never cut).
struct structTableListItem {
    std::string name;
};

// One learner of a document: "surname first-name" and the learner's table.
struct structStudentListItem {
    std::string display;
    std::string table;
};

// A learner group line of an older text document: its line number (from 1)
// and the learner's description, the rest of the line after
// "<DANE WELMINEN DLA:" less its blank and closing ">" (Windows-1250), kept short.
struct structImportGroup {
    long line = 0;
    std::string description;
};

// A learner group the import read as lines of another learner, whose group,
// learner block or section the file did not close before it; and that
// learner's group.
struct structHiddenGroup {
    structImportGroup group;
    structImportGroup owner;
};

// The hidden learner groups of one import: the first kNamed in file order,
// and how many there were in all, so a file of any size is noted in bounded
// memory.
struct structHiddenGroups {
public:
    static constexpr std::size_t kNamed = 10;
    void add(structHiddenGroup hidden) {
        if (named_.size() < kNamed) named_.push_back(std::move(hidden));
        ++count_;
    }
    const std::vector<structHiddenGroup>& named() const { return named_; }
    std::size_t count() const { return count_; }

private:
    std::vector<structHiddenGroup> named_;
    std::size_t count_ = 0;
};
