/*
 * Tests classFunction's text helpers on one shared instance. They cover conversion between wide
 * strings and the single-byte code page, SQL quote escaping, in-place replacement and user-name
 * folding.
 */
#include <gtest/gtest.h>

#include "storage/classFunction.h"
#include "support/TestEnv.h"

namespace {

classFunction fn;

TEST(Conversions, PolishLettersRoundTripAsWindows1250) {
    const std::wstring letters = L"\u0104\u0105\u0106\u0107\u0118\u0119\u0141\u0142\u0143\u0144\u00D3\u00F3"
                                 L"\u015A\u015B\u0179\u017A\u017B\u017C";
    const std::string bytes = "\xA5\xB9\xC6\xE6\xCA\xEA\xA3\xB3\xD1\xF1\xD3\xF3\x8C\x9C\x8F\x9F\xAF\xBF";
    EXPECT_EQ(fn.strFunWideToAnsi(letters), bytes);
    EXPECT_EQ(fn.wstrFunAnsiToWide(bytes), letters);
}

TEST(Conversions, EdgeCases) {
    EXPECT_EQ(fn.strFunWideToAnsi(L""), "");
    EXPECT_EQ(fn.wstrFunAnsiToWide(""), L"");
    // Both conversions stop at an embedded null, so "ab\0cd" of length 5 gives "ab".
    EXPECT_EQ(fn.strFunWideToAnsi(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(fn.wstrFunAnsiToWide(std::string("ab\0cd", 5)), L"ab");
    // Cyrillic is outside the code page.
    EXPECT_EQ(fn.strFunWideToAnsi(L"\u0416x"), "?x");
    std::ostringstream os;
    os << "linia 1\nlinia \xB3" << 2;
    // The stream is read without being drained, so its str() is the same afterwards.
    EXPECT_EQ(fn.wstrFunStreamToWide(os), L"linia 1\nlinia \u01422");
    EXPECT_EQ(os.str(), "linia 1\nlinia \xB3" "2");
}

TEST(Conversions, EscapeQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc"}, {"O'Brien", "O''Brien"}, {"''", "''''"}, {"end'", "end''"}, {"", ""}};
    for (auto& c : cases) {
        std::string t = c.first;
        // Every apostrophe is doubled in place, and the return value is 0 in each case.
        EXPECT_EQ(fn.iFunSqlEscapeQuotes(t), 0);
        EXPECT_EQ(t, c.second);
    }
}

TEST(Conversions, ReplaceAll) {
    std::string t = "aXXbX";
    fn.vFunStrReplaceAll(t, "X", "y");
    EXPECT_EQ(t, "ayyby");
    t = "abc";
    fn.vFunStrReplaceAll(t, "z", "y");
    EXPECT_EQ(t, "abc");
    // A replacement holding the pattern ends instead of looping.
    t = "aa";
    fn.vFunStrReplaceAll(t, "a", "aa");
    // Matching resumes after the inserted text, so "aa" with a→aa gives four letters.
    EXPECT_EQ(t, "aaaa");
}

// Polish letters fold to plain ASCII letters, while other accented letters such as é are kept.
TEST(Conversions, UserNameFolding) {
    const std::pair<const char*, const char*> cases[] = {
        {"Łukasz Żółć", "Lukasz zolc"}, {"ŹRÓDŁO", "ZRODLO"}, {"Jan", "Jan"},
        {"ąęśźćńĄĘŚĆŃ", "aeszcnAESCN"}, {"Zoé", "Zoé"}};
    for (auto& c : cases)
        EXPECT_EQ(fn.strFunFoldUserName(testenv::A(c.first)), testenv::A(c.second)) << c.first;
}

}  // namespace
