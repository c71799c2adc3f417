// The files a text's `include directives name, read into the text.
#include "Tools/VerilogParserSupport.h"

#include <algorithm>

namespace VerilogParserSupport {

namespace {

constexpr int kMaxIncludeDepth = 16;

// Copies `text` into out, each `include "name" (or <name>) outside comments, strings and macro
// texts that the reader finds replaced by that file's text, read alike; a file already read in is
// left out.
void ExpandInto(const QString& text, const QString& from, const VerilogParser::IncludeSource& includes,
                QStringList& chain, Expanded& out) {
    const qsizetype n = text.size();
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (const qsizetype end = CommentEnd(text, i); end >= 0) {
            i = end;
        } else if (c == u'"') {
            i = StringEnd(text, i);
        } else if (c == u'`' && QStringView(text).mid(i + 1, 6) == QLatin1StringView("define")) {
            // a macro's text is read where the macro is used, not here
            const auto continued = [&](qsizetype k) {
                if (k > 0 && text.at(k - 1) == u'\r') --k;
                return k > 0 && text.at(k - 1) == u'\\';
            };
            while (i < n && !(text.at(i) == u'\n' && !continued(i))) ++i;
        } else if (c == u'`' && QStringView(text).mid(i + 1, 7) == QLatin1StringView("include") &&
                   !(i + 8 < n && IsIdentChar(text.at(i + 8)))) {
            qsizetype j = i + 8;
            while (j < n && (text.at(j) == u' ' || text.at(j) == u'\t')) ++j;
            const QChar open = j < n ? text.at(j) : QChar();
            const qsizetype close = open == u'"' || open == u'<'
                                        ? text.indexOf(open == u'"' ? u'"' : u'>', j + 1)
                                        : -1;
            const QString name = close > j ? text.mid(j + 1, close - j - 1).trimmed() : QString();
            std::optional<CondCompInclude> file;
            if (!name.isEmpty() && !name.contains(u'\n') && chain.size() < kMaxIncludeDepth)
                file = includes.Read(name, from);
            if (file && !chain.contains(file->Path) && !out.read.contains(file->Path)) {
                out.read.insert(file->Path);
                out.text += QStringView(text).mid(copied, i - copied);
                const qsizetype start = out.text.size();
                chain.append(file->Path);
                ExpandInto(file->Text, file->Path, includes, chain, out);
                chain.removeLast();
                out.text += u'\n';
                if (chain.size() == 1) out.included.append({start, out.text.size()});
                copied = i = close + 1;
            } else {
                i = std::max(i + 1, close + 1);
            }
        } else {
            ++i;
        }
    }
    out.text += QStringView(text).mid(copied);
}

}  // namespace

Expanded Expand(const QString& text, const VerilogParser::IncludeSource& includes) {
    if (!includes.Read || !text.contains(QLatin1StringView("`include"))) return {text, {}};
    Expanded out;
    QStringList chain{includes.File};
    ExpandInto(text, includes.File, includes, chain, out);
    return out;
}

}  // namespace VerilogParserSupport
