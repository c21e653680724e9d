/*
 * Member functions of classFunction for text handling: converting between wide strings and
 * single-byte text through textcodec's wideToCp1250 and cp1250ToWide, doubling apostrophes for
 * SQL, replacing substrings in place, and recording an error text in ossError.
 */
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

std::string classFunction::strFunWideToAnsi(std::wstring text) { return textcodec::wideToCp1250(text); }

std::wstring classFunction::wstrFunAnsiToWide(std::string text) { return textcodec::cp1250ToWide(text); }

std::wstring classFunction::wstrFunStreamToWide(std::ostringstream& stream) {
    return textcodec::cp1250ToWide(stream.str());
}

// Doubles each apostrophe in place, so O'Neil becomes O''Neil; stepping past both quotes keeps the
// inserted one from being found again. The result is always 0.
int classFunction::iFunSqlEscapeQuotes(std::string& text) {
    std::string::size_type pos = 0;
    while ((pos = text.find('\'', pos)) != std::string::npos) {
        text.insert(pos, 1, '\'');
        pos += 2;
    }
    return 0;
}

void classFunction::vFunStrReplaceAll(std::string& text, std::string pattern, std::string replacement) {
    if (pattern.empty()) return;
    // Searching on from the hit itself would loop for ever on a replacement
    // that holds the pattern; go on after the replacement instead.
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        pos += replacement.size();
    }
}

void classFunction::vFunSetError(const std::string& text, const std::string& logTag) {
    // clear() resets the stream's failure flags so the next << writes again.
    ossError.str("");
    ossError.clear();
    ossError << text;
    if (!logTag.empty()) vFunSqlWriteLog(logTag, 0);
}
