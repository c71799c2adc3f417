#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

// `pragma protect envelopes: from a line opened by «`pragma protect begin_protected» (or by
// «`pragma protect data_block» outside an envelope) to the line of «`pragma protect
// end_protected», or to the end of the text. Their text is encrypted: no scanner reads it as code.
// Stateless but for the line reader; any thread.
class ProtectedText {
public:
    // Follows the envelopes of a text a line at a time.
    class Lines {
    public:
        // Whether the next line (with or without its line end) lies in an envelope.
        bool Add(QStringView line);

    private:
        bool m_inside = false;
    };

    using Range = std::pair<qsizetype, qsizetype>;
    // The envelopes as ranges [start, end), from their first line's start to their last line's end
    // (its line end left out), lines cut at CR LF, a lone CR or a lone LF.
    static std::vector<Range> Ranges(QStringView text);
    // The text with every character of the envelopes blanked except CR and LF: same length, same lines.
    static QString Blank(const QString& text);
    // Whether the text may hold an envelope at all: a cheap test before reading it.
    // From "`" to "`", which the search for one character finds fast.
    static bool MayHold(QStringView text) {
        for (qsizetype p = text.indexOf(u'`'); p >= 0; p = text.indexOf(u'`', p + 1))
            if (text.mid(p + 1, 6) == u"pragma") return true;
        return false;
    }
};
