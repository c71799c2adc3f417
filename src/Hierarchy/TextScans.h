#pragma once

#include "Hierarchy/HdlTextCleaner.h"

#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the signal queries find in one text whatever name they ask for: its comment, string and
// skipped ranges, its cleaned form and its instantiations. Kept for the texts asked about last,
// each known by its character buffer, which the store holds (so no other text can take its
// place while it is kept, and a change of the text makes a new buffer): a text asked about
// again, unchanged, is not scanned again, whatever its size. Thread-safe.
class TextScans {
public:
    // Positions in the cleaned text, kept without a string of their own.
    struct Instantiation {
        qsizetype TypeStart = 0, TypeEnd = 0;  // the type as written
        qsizetype ListStart = 0, ListEnd = 0;  // the connections, between the parentheses
    };

    class Scans {
    public:
        explicit Scans(const QString& text) : m_text(text) {}
        const QString& Text() const { return m_text; }
        const HdlTextCleaner::Ranges& Comments();
        const HdlTextCleaner::Ranges& Strings();
        const HdlTextCleaner::Ranges& Uncompiled();
        // HdlTextCleaner::CleanCompiled of the text.
        const QString& Clean();
        // Whether `name` stands in the cleaned text as a whole word (as WholeWords::ForEachExact
        // finds it), told without cleaning the text: from where it stands in the text and the
        // ranges the cleaning blanks.
        bool Shows(const QString& name);
        // The `index`-th instantiation in text order, found as far as asked for; none past the last.
        std::optional<Instantiation> InstantiationAt(size_t index);
        // Every place where `name` stands in the text as spelled, overlapping ones too, in text
        // order; found once per name for the names asked about last. Empty when stopped.
        std::shared_ptr<const std::vector<qsizetype>> Places(const QString& name);
        // The places where `name` stands in the cleaned text as a whole word (Shows), from Places.
        std::vector<qsizetype> Shown(const QString& name);
        // Whether a character of [from, to) is blanked in the cleaned text.
        bool Blanked(qsizetype from, qsizetype to);
        // The cleaned text's [from, to), made from the text and the blanked ranges there.
        QString CleanPart(qsizetype from, qsizetype to);
        // The instantiation (as InstantiationAt finds them) whose connections hold the position
        // `at` of the cleaned text, read from the statement around it alone: between the «;»
        // before and after it that the cleaned text shows outside escaped names, which no
        // instantiation of legal text spans.
        std::optional<Instantiation> InstantiationHolding(qsizetype at);
        // `re` matched at `at` alone, over the whole text; the text is checked once for UTF-16.
        QRegularExpressionMatch MatchAt(const QRegularExpression& re, qsizetype at);
        // An answer of a query of this text about a name, kept beside the scans.
        std::optional<QString> Answer(int query, const QString& name);
        void Keep(int query, const QString& name, const QString& answer);
        qsizetype Chars() const;

    private:
        const QString m_text;
        mutable QMutex m_mutex;
        friend class TextScans;
        void FindBlanked();
        void FindUncompiled();
        // Takes the comment and blanked ranges from those of `old` where the two texts agree,
        // scanning again only from before the first difference to where the reading of both
        // agrees again. False, taking nothing, when `old` has none or the texts differ more.
        bool DeriveFrom(Scans& old);

        std::optional<HdlTextCleaner::Ranges> m_comments, m_strings, m_uncompiled;
        HdlTextCleaner::Ranges m_blanked;  // what the cleaning blanks but the skipped lines, found with m_comments
        bool m_enveloped = false;          // the text holds a protected envelope, found with m_comments
        std::optional<QString> m_clean;
        bool ValidUtf16();
        unsigned Survey();
        std::optional<unsigned> m_survey;
        // The statement InstantiationHolding read last, [from, to), and its instantiations.
        qsizetype m_statementFrom = 0, m_statementTo = 0;
        std::vector<Instantiation> m_statement;
        bool BlankedLocked(qsizetype from, qsizetype to);
        qsizetype m_from = 0;  // where the instantiation scan goes on
        std::optional<bool> m_valid;
        std::vector<std::pair<QString, std::shared_ptr<const std::vector<qsizetype>>>> m_places;  // last asked first
        std::vector<Instantiation> m_found;
        bool m_allFound = false;
        QHash<QPair<int, QString>, QString> m_answers;
    };

    // The scans of the text; a text shorter than kKeptFrom gets scans of its own, not kept, so
    // many small texts leave the large ones in the store.
    static std::shared_ptr<Scans> Of(const QString& text);
    // The texts cleaned since the start (for tests: a text asked about again is not cleaned again).
    static long long Cleanings();
    // The texts whose ranges were taken from an earlier text's (for tests).
    static long long Derivations();
    // Characters in which a text may differ from an earlier one, before and after, for its ranges
    // to be taken from that one's.
    static constexpr qsizetype kDerivedFrom = 64 << 10;
    static void Clear();
    // While one lives, the scans and queries of its thread read `stopped` in their loops over a
    // text and give up once it answers true (TextScans::Stopped), keeping no answer.
    class StopWhen {
    public:
        explicit StopWhen(std::function<bool()> stopped);
        ~StopWhen();
        StopWhen(const StopWhen&) = delete;
        StopWhen& operator=(const StopWhen&) = delete;

    private:
        std::function<bool()> m_stopped;
        StopWhen* m_outer;
        bool m_seen = false;
        friend class TextScans;
    };
    // Whether the innermost StopWhen of this thread has been told to stop.
    static bool Stopped();
    // How often the scans of any thread read the stop flag (for tests).
    static long long StopChecks();
    // Characters of texts and their cleaned forms kept at most; the text asked about last stays.
    static constexpr qsizetype kBudgetChars = qsizetype(64) << 20;
    static constexpr size_t kTexts = 64;
    static constexpr qsizetype kKeptFrom = 16 << 10;
};
