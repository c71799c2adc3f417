#include "Hierarchy/SignalTracker.h"

#include "Text/DocType.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Text/SavedText.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HdlPattern.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/SignalChain.h"
#include "Hierarchy/TextScans.h"
#include "Hierarchy/WholeWords.h"

#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

using QRE = QRegularExpression;

// Queries whose answers are kept with a text's scans.
enum : int { kDirectionQuery, kInstPortQuery, kSourceQuery, kHeaderQuery, kModuleQuery, kCountQuery };

// Set while a WholeTextReading lives on this thread.
thread_local int t_wholeText = 0;

// Whether the text is read by the places of the name rather than whole: a text kept with its
// scans (a smaller one costs little either way).
bool ByPlaces(const QString& text) { return t_wholeText == 0 && text.size() >= TextScans::kKeptFrom; }

// A name the queries answer from the places where it stands in such a text: one without blanks,
// as the caret's words and the names of connections are.
bool ByPlaces(const QString& text, const QString& sig) {
    if (sig.isEmpty() || !ByPlaces(text)) return false;
    for (const QChar c : sig)
        if (c.isSpace()) return false;
    return true;
}

bool Stopped() { return TextScans::Stopped(); }

constexpr auto kM = QRE::MultilineOption;
constexpr auto kS = QRE::DotMatchesEverythingOption;

// A pattern around the escaped signal name, written "%1" in `pattern`. The name matches only as
// spelled, whatever the options say of the keywords around it. The patterns of the last name asked
// for are kept, so tracking one word over many files builds each of them once.
QRE SigPattern(const char* pattern, const QString& sig, QRE::PatternOptions options) {
    thread_local QString word;
    thread_local QHash<QPair<const char*, int>, QRE> built;
    if (sig != word) {
        built.clear();
        word = sig;
    }
    const QPair<const char*, int> key(pattern, options.toInt());
    const auto it = built.constFind(key);
    if (it != built.cend()) return *it;
    QRE re(QString::fromLatin1(pattern).arg(QLatin1String("(?-i:") + QRE::escape(sig) + u')'),
           options | QRE::UseUnicodePropertiesOption);
    re.optimize();
    built.insert(key, re);
    return re;
}

// One text with its comment and string ranges and the lines the compiler does not read (branches
// not taken, directive lines), each found once per text and only when asked for.
class Scan {
public:
    explicit Scan(const QString& text) : m_text(text), m_scans(TextScans::Of(text)) {}
    const QString& Text() const { return m_text; }
    TextScans::Scans& Scans() { return *m_scans; }
    // The text with comments, strings and the lines not read blanked, positions kept.
    const QString& Clean() { return m_scans->Clean(); }
    bool Hidden(qsizetype pos) {
        return HdlTextCleaner::IsInComment(pos, m_scans->Comments()) ||
               HdlTextCleaner::IsInString(pos, m_scans->Strings()) ||
               HdlTextCleaner::IsInComment(pos, m_scans->Uncompiled());
    }
    // The first match that starts outside comments and strings.
    std::optional<QRegularExpressionMatch> FirstVisible(const QRE& re) {
        auto it = re.globalMatch(m_text);
        while (it.hasNext() && !Stopped()) {
            QRegularExpressionMatch m = it.next();
            if (!Hidden(m.capturedStart())) return m;
        }
        return std::nullopt;
    }
    const std::vector<qsizetype>& Places(const QString& name) {
        m_places = m_scans->Places(name);
        return *m_places;
    }
    // The same match as FirstVisible, `re` tried only where `startsOf(place, from, out)` says one
    // of the places of `sig` lets a match start and `mayStart` does not rule one out: the starts from `from` on, in text order, and
    // for place after place starts that never go back. Each is matched over the text at once,
    // as a search over the whole text meets them: a match's end is where the search goes on.
    struct Hit {
        qsizetype Start = -1;
        QString First;  // the first group
    };
    template <typename StartsOf, typename MayStart>
    std::optional<Hit> FirstVisibleFrom(const QRE& re, const QString& sig, StartsOf&& startsOf, MayStart&& mayStart) {
        qsizetype tried = -1, end = 0;
        std::vector<qsizetype> starts;
        for (const qsizetype place : Places(sig)) {
            if (Stopped()) return std::nullopt;
            starts.clear();
            startsOf(place, tried + 1, starts);
            for (const qsizetype at : starts) {
                if (at <= tried) continue;
                tried = at;
                if (at < end || !mayStart(at)) continue;
                const QRegularExpressionMatch m = m_scans->MatchAt(re, at);
                if (!m.hasMatch()) continue;
                if (!Hidden(at)) return Hit{at, m.captured(1)};
                end = m.capturedEnd();
            }
        }
        return std::nullopt;
    }

private:
    const QString& m_text;
    std::shared_ptr<TextScans::Scans> m_scans;
    std::shared_ptr<const std::vector<qsizetype>> m_places;
};

bool Blank(QChar c) { return c.isSpace() || c == u'\u180e'; }

qsizetype LineStartOf(const QString& text, qsizetype pos) { return pos <= 0 ? 0 : text.lastIndexOf(u'\n', pos - 1) + 1; }

// The starts of the line holding `pos` and of up to `above` lines before it that are not blank,
// the blank ones between passed over, from `from` on, in text order.
void LineStarts(const QString& text, qsizetype pos, int above, qsizetype from, std::vector<qsizetype>& out) {
    qsizetype start = LineStartOf(text, pos);
    const size_t first = out.size();
    out.push_back(start);
    while (above > 0 && start > 0 && start > from) {
        const qsizetype prev = LineStartOf(text, start - 1);
        bool blank = true;
        for (qsizetype i = prev; i < start - 1 && blank; ++i) blank = Blank(text[i]);
        start = prev;
        if (!blank) {
            out.push_back(prev);
            --above;
        }
    }
    std::reverse(out.begin() + qsizetype(first), out.end());
}

// The place of the «input» of each match of IsDeclaredInput's pattern that can end at `pos`:
// after the last «;», «(» or «)» before it, from `from` on.
void InputStarts(const QString& text, qsizetype pos, qsizetype from, std::vector<qsizetype>& out) {
    qsizetype i = pos - 1;
    while (i >= from && i >= 0 && text[i] != u';' && text[i] != u'(' && text[i] != u')') --i;
    const QStringView before = QStringView(text).left(pos);
    for (qsizetype at = before.indexOf(u"input", std::max<qsizetype>(i + 1, 0)); at >= 0;
         at = before.indexOf(u"input", at + 1))
        out.push_back(at);
}

int LineOf(const QString& text, qsizetype pos) {
    const auto* t = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype lines = 1;
    for (qsizetype i = 0; i < pos; ++i) lines += t[i] == u'\n';
    return static_cast<int>(lines);
}

// Direction labels and the supply names, in any case.
bool Same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

using TextMacros = HierarchyParser::TextMacros;

// Whether only blanks stand before `pos` on its line.
bool OpensLine(const QString& text, qsizetype pos) {
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r') return true;
        if (!c.isSpace()) return false;
    }
    return true;
}

// The instantiations of the text outside comments and strings (TextScans::InstantiationAt):
// (module type, connection list). A macro opening a line as the type stands for the module
// `macros` gives it, as the tree reads it; one that stands for none keeps its own name.
template <typename Visit>
bool AnyInstantiation(Scan& scan, TextMacros* macros, Visit&& visit) {
    const QString& text = scan.Clean();
    qsizetype counted = 0, line = 0;  // the lines (CR LF, CR or LF) before `counted`
    for (size_t index = 0;; ++index) {
        if (Stopped()) return false;
        const std::optional<TextScans::Instantiation> found = scan.Scans().InstantiationAt(index);
        if (!found) break;
        // Views of the cleaned text, which the scans hold.
        QString type = QString::fromRawData(text.constData() + found->TypeStart, found->TypeEnd - found->TypeStart);
        const qsizetype start = found->TypeStart;
        if (macros && start > 0 && text.at(start - 1) == u'`' && OpensLine(text, start - 1)) {
            for (; counted < start; ++counted) {
                const QChar c = text.at(counted);
                if (c == u'\n' || (c == u'\r' && (counted + 1 == text.size() || text.at(counted + 1) != u'\n'))) ++line;
            }
            const QString resolved = macros->TypeAt(line, type);
            if (!resolved.isEmpty()) type = resolved;
        }
        if (visit(type, QString::fromRawData(text.constData() + found->ListStart, found->ListEnd - found->ListStart)))
            return true;
    }
    return false;
}

// The module type an instantiation names: a macro opening a line stands for the module `macros`
// gives it (AnyInstantiation), read from the cleaned text around it.
QString TypeOf(Scan& scan, const TextScans::Instantiation& found, TextMacros* macros) {
    TextScans::Scans& scans = scan.Scans();
    const QString& text = scan.Text();
    QString type = scans.CleanPart(found.TypeStart, found.TypeEnd);
    const qsizetype start = found.TypeStart;
    if (!macros || start <= 0 || text.at(start - 1) != u'`' || scans.Blanked(start - 1, start)) return type;
    qsizetype lineStart = start - 1;
    while (lineStart > 0 && text.at(lineStart - 1) != u'\n' && text.at(lineStart - 1) != u'\r') --lineStart;
    const QString before = scans.CleanPart(lineStart, start - 1);
    for (const QChar c : before)
        if (!c.isSpace()) return type;
    qsizetype line = 0;  // the lines (CR LF, CR or LF) before the type
    for (qsizetype i = 0; i < start; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))) ++line;
    }
    const QString resolved = macros->TypeAt(line, type);
    return resolved.isEmpty() ? type : resolved;
}

// AnyInstantiation for the instantiations whose connections hold a place where sig stands in the
// cleaned text (or, with `wildcards`, a «*» there), each read from its statement alone.
template <typename Visit>
bool InstantiationHolding(Scan& scan, const QString& sig, bool wildcards, TextMacros* macros, Visit&& visit) {
    TextScans::Scans& scans = scan.Scans();
    std::vector<qsizetype> places = scans.Shown(sig);
    if (wildcards) {
        for (const qsizetype p : scan.Places(QStringLiteral("*")))
            if (!scans.Blanked(p, p + 1)) places.push_back(p);
        std::sort(places.begin(), places.end());
    }
    qsizetype last = -1;  // the connections last visited
    for (const qsizetype place : places) {
        if (Stopped()) return false;
        const std::optional<TextScans::Instantiation> found = scans.InstantiationHolding(place);
        if (!found || found->ListStart == last) continue;
        last = found->ListStart;
        if (visit(TypeOf(scan, *found, macros), scans.CleanPart(found->ListStart, found->ListEnd))) return true;
    }
    return false;
}

// «.sig» alone before "," or the end: sig connects to the port of its own name.
bool ConnectsImplicitly(const QString& list, const QString& sig) {
    const QRE re = SigPattern(R"((?<![\w.])\.%1\s*(?:,|$))", sig, {});
    return re.match(list).hasMatch();
}

bool HasWildcard(const QString& list) {
    static const QRE re = HdlPattern(R"((?<![\w.])\.\s*\*)");
    return re.match(list).hasMatch();
}

bool ConnectsWholeWord(const QString& list, const QString& sig) {
    if (!list.contains(sig)) return false;
    static const QRE named = HdlPattern(R"(\.\w+\s*\(\s*([^)]*?)\s*\))");
    auto it = named.globalMatch(list);
    while (it.hasNext())
        if (SignalTracker::ContainsWholeWord(it.next().captured(1), sig)) return true;
    if (ConnectsImplicitly(list, sig)) return true;
    for (const QString& part : list.split(u',')) {
        const QString p = part.trimmed();
        if (!p.isEmpty() && !p.startsWith(u'.') && !p.contains(u'(') && SignalTracker::ContainsWholeWord(p, sig))
            return true;
    }
    return false;
}

// The first visible match of a declaration pattern: a match starts at a line start and ends in
// the name, on its line or on the first line that is not blank below a port's keyword, or below
// a parameter's keyword and its type.
std::optional<Scan::Hit> FirstDecl(Scan& scan, const char* pattern, const QString& sig) {
    const QRE re = SigPattern(pattern, sig, kM);
    if (!ByPlaces(scan.Text(), sig)) {
        const auto m = scan.FirstVisible(re);
        if (!m) return std::nullopt;
        return Scan::Hit{m->capturedStart(), m->captured(1)};
    }
    const bool port = pattern == SignalTracker::kPortDecl, net = pattern == SignalTracker::kNetDecl;
    const int above = net ? 0 : port ? 1 : 2;
    static const std::vector<QStringView> kPort{u"input", u"output", u"inout"}, kNet{u"wire", u"reg", u"logic"},
        kParam{u"parameter", u"localparam"};
    const std::vector<QStringView>& words = port ? kPort : net ? kNet : kParam;
    const QString& text = scan.Text();
    // The line goes on after blanks and tabs (and for a port one "," or "(") with a keyword.
    const auto opens = [&](qsizetype at) {
        qsizetype i = at;
        const auto blanks = [&] {
            while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
        };
        blanks();
        if (port && i < text.size() && (text[i] == u',' || text[i] == u'(')) {
            ++i;
            blanks();
        }
        const QStringView rest = QStringView(text).mid(i, 10);
        for (const QStringView w : words)
            if (rest.startsWith(w)) return true;
        return false;
    };
    return scan.FirstVisibleFrom(
        re, sig,
        [&](qsizetype place, qsizetype from, std::vector<qsizetype>& out) { LineStarts(text, place, above, from, out); },
        opens);
}

}  // namespace

SignalTracker::WholeTextReading::WholeTextReading() { ++t_wholeText; }

SignalTracker::WholeTextReading::~WholeTextReading() { --t_wholeText; }

int SignalTracker::CountSignalInFile(const QString& text, const QString& sig, Qt::CaseSensitivity cs) {
    Scan scan(text);
    const int query = kCountQuery + (cs == Qt::CaseInsensitive ? 1 : 0);
    if (const std::optional<QString> known = scan.Scans().Answer(query, sig)) return known->toInt();
    int n = 0;
    if (cs == Qt::CaseSensitive && ByPlaces(text, sig)) {
        // As the search from each hit on finds them: behind a whole word, else one character on.
        const qsizetype len = sig.size();
        qsizetype next = 0;
        for (const qsizetype pos : scan.Places(sig)) {
            if (pos < next) continue;
            if (Stopped()) return n;
            const bool before = pos > 0 && CondCompAnalyzer::IsIdentChar(text[pos - 1]);
            const bool after = pos + len < text.size() && CondCompAnalyzer::IsIdentChar(text[pos + len]);
            if (before || after) {
                next = pos + 1;
                continue;
            }
            if (!scan.Hidden(pos)) ++n;
            next = pos + len;
        }
    } else {
        WholeWords::ForEach(text, sig, cs, [&](qsizetype pos) {
            if (!scan.Hidden(pos)) ++n;
            return !Stopped();
        });
    }
    if (!Stopped()) scan.Scans().Keep(query, sig, QString::number(n));
    return n;
}

bool SignalTracker::ContainsWholeWord(const QString& text, const QString& word) {
    bool found = false;
    WholeWords::ForEachExact(text, word, [&](qsizetype) { return !(found = true); });
    return found;
}

QString SignalTracker::FindModuleName(const QString& text) {
    if (text.size() < TextScans::kKeptFrom) return HierarchyParser::FirstModuleName(text);
    const std::shared_ptr<TextScans::Scans> scans = TextScans::Of(text);
    if (const std::optional<QString> known = scans->Answer(kModuleQuery, QString())) return *known;
    // The head found in a start of the text, cut at a line end, is the text's when no envelope or
    // attribute the start opens runs on past the cut: the lines up to the head read alike.
    QString name;
    for (qsizetype size = TextScans::kKeptFrom * 4;; size *= 4) {
        const qsizetype cut = size < text.size() ? text.indexOf(u'\n', size) : -1;
        const QString start = cut < 0 ? QString() : QString::fromRawData(text.constData(), cut + 1);
        if (cut < 0 || start.contains(QLatin1String("protect")) ||
            start.lastIndexOf(QLatin1String("(*")) > start.lastIndexOf(QLatin1String("*)"))) {
            name = HierarchyParser::FirstModuleName(text);
            break;
        }
        name = HierarchyParser::FirstModuleName(start);
        if (!name.isEmpty() || Stopped()) break;
    }
    if (!Stopped()) scans->Keep(kModuleQuery, QString(), name);
    return name;
}

QString SignalTracker::FindSignalDirection(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return {};
    Scan scan(text);
    if (const std::optional<QString> known = scan.Scans().Answer(kDirectionQuery, sig)) return *known;
    const std::optional<Scan::Hit> m = FirstDecl(scan, kPortDecl, sig);
    const QString dir = m ? m->First.toLower() : QString();
    if (!Stopped()) scan.Scans().Keep(kDirectionQuery, sig, dir);
    return dir;
}

int SignalTracker::FindSignalLine(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return -1;
    Scan scan(text);
    const std::optional<Scan::Hit> m = FirstDecl(scan, kPortDecl, sig);
    return m ? LineOf(text, m->Start) : -1;
}

int SignalTracker::FindDeclLine(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return -1;
    Scan scan(text);
    for (const char* p : {kPortDecl, kNetDecl, kParamDecl}) {
        if (const std::optional<Scan::Hit> m = FirstDecl(scan, p, sig)) return LineOf(text, m->Start);
    }
    return -1;
}

bool SignalTracker::IsDeclaredInput(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return false;
    Scan scan(text);
    const QRE re = SigPattern(R"(\binput\s+([^;()]*?)\b%1\b)", sig, {});
    if (!ByPlaces(text, sig)) return scan.FirstVisible(re).has_value();
    return scan.FirstVisibleFrom(
                   re, sig,
                   [&](qsizetype place, qsizetype from, std::vector<qsizetype>& out) { InputStarts(text, place, from, out); },
                   [](qsizetype) { return true; })
        .has_value();
}

namespace {

bool DrivesOutput(Scan& scan, const QString& sig) {
    const QString& text = scan.Text();
    const QRE assign = SigPattern(R"(\bassign\s+%1(\s*\[[^\]]*\])?\s*=)", sig, kM);
    static const QRE declHead = HdlPattern(R"(^\s*(input|output|inout|wire|reg|logic)\b)");
    const QRE declInit = SigPattern(R"(\b(reg|wire|logic)\s+%1\b)", sig, {});
    const QRE driven = SigPattern(R"(\b%1\s*(<=|=)(?!=))", sig, kM);
    // An assignment that is not a declaration's initial value.
    const auto assigns = [&](qsizetype pos) {
        const qsizetype from = text.lastIndexOf(u'\n', pos) + 1;
        qsizetype to = text.indexOf(u'\n', pos);
        if (to < 0) to = text.size();
        const QString line = text.mid(from, to - from);
        return !declHead.match(line).hasMatch() && !declInit.match(line).hasMatch();
    };
    if (!ByPlaces(text, sig)) {
        const QRegularExpressionMatch first = assign.match(text);
        if (first.hasMatch() && !scan.Hidden(first.capturedStart())) return true;
        auto it = driven.globalMatch(text);
        while (it.hasNext() && !Stopped()) {
            const qsizetype pos = it.next().capturedStart();
            if (!scan.Hidden(pos) && assigns(pos)) return true;
        }
        return false;
    }
    // Only the first «assign» of the name counts; it stands right before the blanks before a place.
    const std::vector<qsizetype>& places = scan.Places(sig);
    for (const qsizetype place : places) {
        if (Stopped()) return false;
        qsizetype i = place - 1;
        while (i >= 0 && Blank(text[i])) --i;
        if (i == place - 1 || i < 5 || QStringView(text).mid(i - 5, 6) != u"assign") continue;
        if (!scan.Scans().MatchAt(assign, i - 5).hasMatch()) continue;
        if (!scan.Hidden(i - 5)) return true;
        break;
    }
    qsizetype end = 0;
    for (const qsizetype place : places) {
        if (Stopped()) return false;
        if (place < end) continue;
        // "=" or "<=" after the blanks behind the name.
        qsizetype after = place + sig.size();
        while (after < text.size() && Blank(text[after])) ++after;
        if (after >= text.size() || (text[after] != u'=' && text[after] != u'<')) continue;
        const QRegularExpressionMatch m = scan.Scans().MatchAt(driven, place);
        if (!m.hasMatch()) continue;
        end = m.capturedEnd();
        if (!scan.Hidden(place) && assigns(place)) return true;
    }
    return false;
}

}  // namespace

bool SignalTracker::IsOutputSource(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return false;
    Scan scan(text);
    if (const std::optional<QString> known = scan.Scans().Answer(kSourceQuery, sig)) return !known->isEmpty();
    const bool source = DrivesOutput(scan, sig);
    if (!Stopped()) scan.Scans().Keep(kSourceQuery, sig, source ? QStringLiteral("1") : QString());
    return source;
}

bool SignalTracker::IsSignalInAnyInstPort(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return false;
    Scan scan(text);
    if (const std::optional<QString> known = scan.Scans().Answer(kInstPortQuery, sig)) return !known->isEmpty();
    // A connection list is a part of the cleaned text, and one that connects sig holds it as a word.
    const auto connects = [&](const QString&, const QString& list) { return ConnectsWholeWord(list, sig); };
    const bool connected = ByPlaces(text, sig) ? InstantiationHolding(scan, sig, false, nullptr, connects)
                                         : scan.Scans().Shows(sig) && AnyInstantiation(scan, nullptr, connects);
    if (!Stopped()) scan.Scans().Keep(kInstPortQuery, sig, connected ? QStringLiteral("1") : QString());
    return connected;
}

namespace {

bool InExternalInst(const QString& text, const QString& sig, const QSet<QString>& known, TextMacros& macros) {
    if (text.isEmpty() || sig.isEmpty() || SignalTracker::IsDeclaredInput(text, sig)) return false;
    Scan scan(text);
    const auto external = [&](const QString& type, const QString& list) {
        return !known.contains(type) && ConnectsWholeWord(list, sig);
    };
    if (ByPlaces(text, sig)) return InstantiationHolding(scan, sig, false, &macros, external);
    if (!scan.Scans().Shows(sig)) return false;
    return AnyInstantiation(scan, &macros, external);
}

}  // namespace

bool SignalTracker::IsSignalInExternalInst(const QString& text, const QString& sig, const QStringList& moduleNames) {
    const QSet<QString> known(moduleNames.cbegin(), moduleNames.cend());
    TextMacros macros(text, nullptr);
    return InExternalInst(text, sig, known, macros);
}

QString SignalTracker::MergeDirection(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    if (Same(a, "inout") || Same(b, "inout")) return QStringLiteral("inout");
    if (Same(a, "both") || Same(b, "both") || a.compare(b, Qt::CaseInsensitive) != 0) return QStringLiteral("both");
    return a;
}

QString SignalTracker::InverseDirection(const QString& d) {
    if (d.isEmpty()) return {};
    if (Same(d, "input")) return QStringLiteral("output");
    if (Same(d, "output")) return QStringLiteral("input");
    return QStringLiteral("inout");
}

QString SignalTracker::FindPortDirectionAnsi(const QString& text, const QString& sig) {
    if (text.isEmpty() || sig.isEmpty()) return {};
    static const QRE header(QStringLiteral(R"(\b(?:macro)?module\s+(?:(?:automatic|static)\s+)?\w+\s*(#\s*\([^;]*\))?\s*\(([^;]*)\)\s*;)"),
                            kS | QRE::UseUnicodePropertiesOption);
    // The first header's port list, whatever the name: "+" and the list, or empty without one.
    const std::shared_ptr<TextScans::Scans> scans = TextScans::Of(text);
    std::optional<QString> kept = scans->Answer(kHeaderQuery, QString());
    if (!kept) {
        QRegularExpressionMatch m;
        if (!ByPlaces(text)) {
            m = header.match(text);
        } else {
            // The first match starts at the first «module» (or its «macromodule») that begins one.
            for (qsizetype at = text.indexOf(u"module"); at >= 0; at = text.indexOf(u"module", at + 1)) {
                if (Stopped()) return {};
                const qsizetype from = at >= 5 && QStringView(text).mid(at - 5, 5) == u"macro" ? at - 5 : at;
                m = scans->MatchAt(header, from);
                if (m.hasMatch()) break;
            }
        }
        kept = m.hasMatch() ? u'+' + m.captured(2) : QString();
        scans->Keep(kHeaderQuery, QString(), *kept);
    }
    if (kept->isEmpty()) return {};
    const QString ports = kept->mid(1);
    static const std::pair<const char*, const char*> kinds[] = {{"input", R"(\binput\b[^,;()]*\b%1\b)"},
                                                                {"output", R"(\boutput\b[^,;()]*\b%1\b)"},
                                                                {"inout", R"(\binout\b[^,;()]*\b%1\b)"}};
    for (const auto& [d, pattern] : kinds)
        if (SigPattern(pattern, sig, {}).match(ports).hasMatch()) return QLatin1String(d);
    return {};
}

SignalTracker::PortRole SignalTracker::DerivePortRoleDirection(const QString& text, const QString& sig,
                                                               const ModuleTexts* moduleTexts) {
    TextMacros macros(text, nullptr);
    return DerivePortRole(text, sig, moduleTexts, macros);
}

SignalTracker::PortRole SignalTracker::DerivePortRole(const QString& text, const QString& sig,
                                                      const ModuleTexts* moduleTexts, TextMacros& macros) {
    PortRole out;
    if (text.isEmpty() || sig.isEmpty() || !moduleTexts) return out;
    static const QRE named = HdlPattern(R"(\.(\w+)\s*\(\s*([^)]*?)\s*\))");
    bool in = false, outRole = false, inout = false;
    Scan scan(text);
    const auto visit = [&](const QString& type, const QString& list) {
        const auto child = moduleTexts->constFind(type);
        if (child == moduleTexts->cend()) return false;
        const auto role = [&](const QString& port) {
            if (port != sig) out.NameDiffers = true;
            QString dir = FindSignalDirection(*child, port);
            if (dir.isEmpty()) dir = FindPortDirectionAnsi(*child, port);
            const QString r = InverseDirection(dir);
            if (r == u"input") in = true;
            else if (r == u"output") outRole = true;
            else if (r == u"inout") inout = true;
        };
        QSet<QString> ports;
        auto it = named.globalMatch(list);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ports.insert(m.captured(1));
            if (ContainsWholeWord(m.captured(2), sig)) role(m.captured(1));
        }
        // «.sig», or «.*» reaching a port of that name the list does not name otherwise.
        if (ConnectsImplicitly(list, sig) || (!ports.contains(sig) && HasWildcard(list) &&
                                              (!FindSignalDirection(*child, sig).isEmpty() ||
                                               !FindPortDirectionAnsi(*child, sig).isEmpty())))
            role(sig);
        return false;
    };
    // Only a connection holding sig or a «.*» gives it a role.
    if (ByPlaces(text, sig)) InstantiationHolding(scan, sig, true, &macros, visit);
    else AnyInstantiation(scan, &macros, visit);
    if (inout) out.Direction = QStringLiteral("inout");
    else if (in && outRole) out.Mixed = true;
    else if (in) out.Direction = QStringLiteral("input");
    else if (outRole) out.Direction = QStringLiteral("output");
    return out;
}

QList<SignalTracker::TrackResult> SignalTracker::TrackCrossFile(const QString& signal, const QStringList& files,
                                                              const SignalChainResult* chain,
                                                              const QString& activeFile,
                                                              const FileSetReading* reading,
                                                              const std::function<bool()>& stopped) {
    std::optional<TextScans::StopWhen> scans;
    if (stopped) scans.emplace(stopped);
    const auto stop = [&] { return TextScans::Stopped(); };
    QList<TrackResult> results;
    for (const char* supply : {"gnd", "vcc", "vdd", "vss"})
        if (Same(signal, supply)) return results;
    if (signal.isEmpty()) return results;

    QHash<QString, QString> texts;  // normalised path -> text
    QHash<QString, QString> raws;   // normalised path -> the text as on disk
    ModuleTexts moduleTexts;
    QSet<QString> moduleNames;
    QHash<QString, Qt::CaseSensitivity> cases;  // normalised path -> how the file's language compares names
    std::optional<IncludeReader> includes;
    if (reading) includes.emplace(reading->Includes());
    for (const QString& file : files) {
        if (stop()) return {};
        QString text;
        try {
            const std::shared_ptr<const SavedText::Content> saved = SavedText::Read(file);
            if (!saved) continue;
            const QString& raw = saved->Text;
            text = FileSetReading::Compiled(reading, file, raw, includes ? &*includes : nullptr);
            raws.insert(PathUtil::NormPath(file), raw);
        } catch (...) {
            continue;
        }
        texts.insert(PathUtil::NormPath(file), text);
        cases.insert(PathUtil::NormPath(file),
                     DocType::DetectByExtension(file) == u"VHDL" ? Qt::CaseInsensitive : Qt::CaseSensitive);
        const QString module = FindModuleName(text);
        if (module.isEmpty()) continue;
        moduleNames.insert(module);
        if (!moduleTexts.contains(module)) moduleTexts.insert(module, text);
    }
    // A macro without a value in effect where it is used stands for its one-word definition in
    // any of the files, the first found.
    std::optional<MacroWords> anywhere;
    const auto macroWords = [&]() -> const MacroWords* {
        if (!anywhere) {
            anywhere.emplace();
            for (const QString& file : files) {
                const auto raw = raws.constFind(PathUtil::NormPath(file));
                if (raw != raws.cend()) HierarchyParser::CollectMacroWords(*raw, *anywhere);
            }
        }
        return &*anywhere;
    };
    // The macros of a file of the reading's set are those in effect there; any other file is read alone.
    const auto macrosOf = [&](const QString& file, const QString& key) {
        const QString raw = raws.value(key);
        const MacroTable* before = nullptr;
        if (reading) {
            const auto it = reading->MacrosBefore.constFind(key);
            if (it != reading->MacrosBefore.cend()) before = &*it;
        }
        if (!before) return std::make_unique<TextMacros>(raw, nullptr, macroWords);
        CondCompContext context;
        context.Macros = *before;
        context.File = file;
        IncludeReader* shared = &*includes;
        context.ReadInclude = [shared](const QString& name, const QString& from) { return shared->Read(name, from); };
        return std::make_unique<TextMacros>(raw, &context, macroWords);
    };
    const auto drives = [&](const QString& text, const QString& name, TextMacros& macros) {
        return IsOutputSource(text, name) || InExternalInst(text, name, moduleNames, macros);
    };

    QString overall;
    bool anyChain = false;
    for (const QString& file : files) {
        if (stop()) return {};
        const QString key = PathUtil::NormPath(file);
        const auto textIt = texts.constFind(key);
        if (textIt == texts.cend()) continue;
        const QString& text = *textIt;
        const std::unique_ptr<TextMacros> macros = macrosOf(file, key);
        TrackResult r;
        r.File = file;
        r.ModuleName = FindModuleName(text);
        const QStringList* aliases = nullptr;
        if (chain) {
            const auto it = chain->Aliases.constFind(key);
            if (it != chain->Aliases.cend()) aliases = &*it;
        }
        if (!aliases) {
            const int n = CountSignalInFile(text, signal, cases.value(key, Qt::CaseSensitive));
            if (n <= 0) continue;
            r.LocalName = signal;
            r.Direction = FindSignalDirection(text, signal);
            r.Count = n;
            r.FirstLine = FindSignalLine(text, signal);
            r.IsDriver = Same(r.Direction, "output") && drives(text, signal, *macros);
            results.append(r);
            continue;
        }
        anyChain = true;
        const bool notAliased = !chain->AliasedFiles.contains(key);
        QSet<QString> seen;
        int count = 0;
        for (const QString& w : *aliases) {
            if (seen.contains(w)) continue;
            seen.insert(w);
            if (notAliased) count += CountSignalInFile(text, w);
            QString d = FindSignalDirection(text, w);
            if (d.isEmpty()) d = FindPortDirectionAnsi(text, w);
            if (d.isEmpty()) {
                const PortRole role = DerivePortRole(text, w, &moduleTexts, *macros);
                d = role.Direction;
                if (role.NameDiffers) r.PortRoleAliased = true;
                if (role.Mixed) r.MixedPortRoles = true;
            }
            r.Direction = MergeDirection(r.Direction, d);
            if (Same(d, "output") && drives(text, w, *macros)) r.IsDriver = true;
            if (d.isEmpty() && !r.MixedPortRoles && drives(text, w, *macros)) r.DrivenWithoutDirection = true;
            if (r.LocalName.isEmpty()) {
                r.LocalName = w;
                r.FirstLine = FindSignalLine(text, w);
            }
        }
        overall = MergeDirection(overall, r.Direction);
        r.Aliased = !notAliased;
        r.Count = r.Aliased ? 0 : (count == 0 ? 1 : count);
        r.AliasedDriver = r.IsDriver && r.Aliased;
        r.NoDirection = r.Direction.isEmpty();
        r.MatchedInstances = chain->MatchedInstances.value(key);
        results.append(r);
    }
    if (stop()) return {};
    if (anyChain)
        for (TrackResult& r : results)
            if (r.NoDirection) r.FallbackDirection = overall;
    if (!chain || activeFile.isEmpty()) return results;
    bool anyDriver = false;
    for (const TrackResult& r : results) anyDriver = anyDriver || r.IsDriver;
    if (!anyDriver) return results;
    const QString active = PathUtil::NormPath(activeFile);
    for (TrackResult& r : results)
        if (!r.Direction.isEmpty() && PathUtil::NormPath(r.File) == active &&
            (Same(r.Direction, "input") || Same(r.Direction, "both")))
            r.InputOfCurrentFile = true;
    return results;
}
