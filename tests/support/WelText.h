// Texts of the older line-based "*.wel" documents for the import tests (UTF-8
// here; the tests write them in Windows-1250).
#pragma once

#include <string>

namespace testenv {

// A well-formed learner group of nine lines; its description is the name.
inline std::string welLearnerGroup(const std::string& name, const std::string& pesel,
                                   const std::string& tag = "WELMINENIE 1") {
    return "<DANE WELMINEN DLA: " + name + ">\n<DANE UCZNIA>\n<Nazwisko_DATA_EDIT>" + name + "\n<PESEL_DATA_EDIT>" +
           pesel + "\n</DANE UCZNIA>\n<" + tag + ">\n<ZMIENNA_Pole_STR1_DATA_EDIT>a\n</" + tag +
           ">\n</KONIEC DANYCH WELMINEN>\n";
}

}  // namespace testenv
