/*
 * Converts text between Windows-1250 bytes, wide strings and UTF-8, always with wide text in the
 * middle: utf8ToCp1250 is utf8ToWide followed by wideToCp1250, and cp1250ToUtf8 is the same in
 * reverse. The 128-entry table gives the code point of each byte from 0x80 up, and bytes below
 * 0x80 pass through unchanged. The reverse direction searches that same table, so editing one
 * entry changes both directions together. Upper-casing and sort keys work on the Windows-1250
 * bytes directly, with no conversion.
 */
#include "storage/TextCodec.h"

#include <array>

namespace textcodec {

namespace {
// Unicode code points of the Windows-1250 bytes 0x80 to 0xFF (undefined bytes
// map to the C1 control of the same value, so they survive a round trip).
const std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
}  // namespace

std::wstring cp1250ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // A NUL ends the text, so any bytes after it are dropped rather than carried into the wide
        // string.
        if (c == 0) break;
        // Bytes below 0x80 are their own code point; byte c from 0x80 up reads entry c - 0x80, so
        // byte 0x80 reads the first entry.
        out += c < 0x80 ? wchar_t(c) : wchar_t(kHigh[c - 0x80]);
    }
    return out;
}

std::string wideToCp1250(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        if (w == 0) break;
        // wideToCp1250 has no table of its own: each code point goes through unicodeToCp1250, so
        // an unmapped character becomes "?" and the output has the same length as the input up to
        // its first NUL.
        out += char(unicodeToCp1250(char32_t(w)));
    }
    return out;
}

unsigned char unicodeToCp1250(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    // A linear search of at most 128 entries; the table has no duplicate code points, so the byte
    // found is the only byte that maps back to cp.
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
    // Any code point outside the code page, including those above 0xFFFF, becomes "?"; the
    // original character is lost.
    return '?';
}

std::wstring utf8ToWide(const std::string& text) {
    std::wstring out;
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = text[i];
        char32_t cp;
        int extra;
        // The lead byte fixes how many continuation bytes follow and supplies the top bits; for C3
        // B3, cp starts as 0x03 with one extra byte.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out += L'\uFFFD'; ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The sequence fails if the input ends before all continuation bytes are read or if
            // one of them lacks the 10xxxxxx pattern; for C3 B3, cp becomes (0x03 << 6) | 0x33 =
            // 0xF3.
            if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // On failure only the lead byte is consumed, so the byte that broke the sequence is read
        // again as a possible new lead byte.
        if (!ok) { out += L'\uFFFD'; ++i; continue; }
        out += wchar_t(cp);
        i += extra + 1;
    }
    return out;
}

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t w : text) {
        char32_t cp = char32_t(w);
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            // A three-byte form puts the top four bits in the lead byte and six bits in each
            // continuation byte; 0xF3 instead takes the two-byte branch above and gives C3 B3.
            out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string utf8ToCp1250(const std::string& text) { return wideToCp1250(utf8ToWide(text)); }
std::string cp1250ToUtf8(const std::string& text) { return wideToUtf8(cp1250ToWide(text)); }

}  // namespace textcodec

namespace textcodec {

unsigned char cp1250Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    switch (c) {
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F:  // š ś ť ž ź
        // These lower-case letters lie exactly 0x10 above their capitals, so 0x9A becomes 0x8A;
        // 0x9B is not listed and stays as it is.
        return static_cast<unsigned char>(c - 0x10);
    case 0xB3: return 0xA3;  // ł
    case 0xB9: return 0xA5;  // ą
    case 0xBA: return 0xAA;  // ş
    case 0xBE: return 0xBC;  // ľ
    case 0xBF: return 0xAF;  // ż
    default: break;
    }
    // à to ţ lie 0x20 above their capitals; ÷ is no letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    // Bytes not matched above, including 0xF7 and 0xFF, come back unchanged.
    return c;
}

std::string cp1250SortKey(const std::string& text) {
    static const struct {
        unsigned char letter;
        char capital;
    } kFold[] = {{0xB9, 'A'}, {0xA5, 'A'}, {0xE6, 'C'}, {0xC6, 'C'}, {0xEA, 'E'}, {0xCA, 'E'},
                 {0xB3, 'L'}, {0xA3, 'L'}, {0xF1, 'N'}, {0xD1, 'N'}, {0x9C, 'S'}, {0x8C, 'S'},
                 {0xF3, 'O'}, {0xD3, 'O'}, {0xBF, 'Z'}, {0xAF, 'Z'}, {0x9F, 'Z'}, {0x8F, 'Z'}};
    // The key keeps the length of the text, one byte for each input byte, so keys of texts that
    // differ only in the folded letters compare as equal.
    std::string key = text;
    for (char& c : key) {
        unsigned char b = static_cast<unsigned char>(c);
        // ASCII letters are upper-cased first; a byte is looked up in kFold only when it is not a
        // lower-case ASCII letter.
        if (b >= 'a' && b <= 'z') c = char(b - 'a' + 'A');
        else
            for (const auto& f : kFold)
                if (b == f.letter) {
                    // Both a diacritic letter and its capital fold to the plain ASCII capital; for
                    // example 0xB3 and 0xA3 both become 'L', so those letters sort among the L
                    // words. Letters not listed keep their byte and sort after all ASCII.
                    c = f.capital;
                    break;
                }
    }
    return key;
}

}  // namespace textcodec
