/*
 * Orders and matches names by their upper-cased UTF-16 units. Two ASCII names are compared in
 * place, without building strings; any other pair goes through Key, which upper-cases ASCII the
 * same way, so both routes agree with the hash keys.
 */
#include "Hierarchy/HdlName.h"

#include <QChar>

namespace {

bool IsAscii(QStringView s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

}  // namespace

QString HdlName::Key(QStringView name) {
    QString key(name.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < 0x80) {
            out[i] = UpperAscii(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            // A pair is upper-cased as one character; case pairs never leave their plane.
            const char32_t up = QChar::toUpper(QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            out[i] = QChar::highSurrogate(up);
            out[i + 1] = QChar::lowSurrogate(up);
            ++i;
        } else {
            // This overload maps one character to one, so "ß" stays "ß" rather than becoming "SS"
            // and the key keeps the name's length.
            out[i] = static_cast<char16_t>(QChar::toUpper(char32_t(c)));
        }
    }
    return key;
}

int HdlName::Compare(QStringView a, QStringView b) {
    if (!IsAscii(a) || !IsAscii(b)) return QStringView(Key(a)).compare(QStringView(Key(b)));
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = UpperAscii(a.at(i).unicode());
        const char16_t y = UpperAscii(b.at(i).unicode());
        // Comparing upper-cased units places "_" (0x5F) after the letters: "aB" sorts before
        // "a_b", as "B" is 0x42.
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Keys keep the length, so names of different sizes can't be equal and skip the comparison.
bool HdlName::Equal(QStringView a, QStringView b) { return a.size() == b.size() && Compare(a, b) == 0; }
