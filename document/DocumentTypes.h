// Records the document store hands to the forms and the main window.
#pragma once

#include <string>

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
