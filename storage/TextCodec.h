// Windows-1250 <-> wide text (and UTF-8, for paths shown in messages and for
// text sources of the build tools). Conversion stops at a NUL; a character
// outside the code page becomes "?".
#pragma once

#include <string>

namespace textcodec {
std::wstring cp1250ToWide(const std::string& text);
std::string wideToCp1250(const std::wstring& text);
unsigned char unicodeToCp1250(char32_t cp);
std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
std::string utf8ToCp1250(const std::string& text);
std::string cp1250ToUtf8(const std::string& text);

// The capital of a Windows-1250 letter (a-z and the code page's own lower-case
// letters: ą ć ę ł ń ó ś ź ż and the rest); any other byte stays as it is.
unsigned char cp1250Upper(unsigned char c);
// A sort key of a Windows-1250 text in the Polish alphabet's order: letters
// in capitals, a letter with a diacritic folded onto its base letter. Keys
// compare as unsigned bytes.
std::string cp1250SortKey(const std::string& text);
}  // namespace textcodec

namespace textcodec {
// A UTF-8 source literal as the program's Windows-1250 text: every Polish
// message and SQL text written in the sources goes through this.
inline std::string ansi(const char* utf8) { return utf8ToCp1250(utf8); }
// A path (file-system UTF-8 bytes) as it appears inside a message.
inline std::string pathText(const std::string& path) { return utf8ToCp1250(path); }
}  // namespace textcodec
