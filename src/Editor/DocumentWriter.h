#pragma once

#include "Editor/TabInfo.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

// What a tab remembers of its file: last write time (UTC) and size. Invalid for a missing file.
struct DocumentStamp {
    QDateTime Time;
    qint64 Size = -1;
};

// The one way a document reaches a file. Every save, the close question, the exit prompt and
// the hand-over to a second window write through Write.
class DocumentWriter {
public:
    enum class Why { Save, SaveAs, SaveAll, Exit, Close, NewWindow };

    struct Result {
        enum class Kind { Written, Declined, Failed };
        Kind kind = Kind::Declined;
        QString error;        // FileError's message ("path: cause") when Failed
        QString reason;       // its cause alone
        DocumentStamp stamp;  // of the written file
        explicit operator bool() const { return kind == Kind::Written; }
        bool Failed() const { return kind == Kind::Failed; }
    };

    // Writes the tab's text to `target` as UTF-8 without a byte-order mark, the bytes as the
    // document holds them (the editor's own while the tab is shown, with their line ends).
    // Asks first when the target is the tab's file and another program changed it since it was
    // read or written, and when the file held bytes its decoding replaced; an answer other than
    // Yes writes nothing. Afterwards the tab is the target's clean document with its stamp,
    // except for SaveAs, which leaves the tab as it was (the caller opens the copy).
    static Result Write(TabInfo& tab, const QString& target, Why why, QWidget* parent);

    // The bytes reach the disk through the file layer: whole or not at all, FileError otherwise.
    class FileLayer {
    public:
        virtual ~FileLayer() = default;
        virtual void Write(const QString& path, std::initializer_list<QByteArrayView> pieces) = 0;
    };
    // Tests install another layer (null: the real one) and watch every call of Write.
    static void SetFileLayer(FileLayer* layer);
    using Watch = std::function<void(const TabInfo& tab, const QString& target, Why why)>;
    static void SetWatch(Watch watch);

    static DocumentStamp StampOf(const QString& path);
    // After every read or write of the tab's file.
    static void RecordStamp(TabInfo& tab, const DocumentStamp& stamp);
    static void RecordStamp(TabInfo& tab);
    // Whether the file as it is now differs from what the tab last read or wrote; nothing
    // recorded is no change.
    static bool Differs(const TabInfo& tab, const DocumentStamp& now);
    // The tab's file exists and differs in time or size from what the tab last read or wrote.
    static bool ChangedOnDisk(const TabInfo& tab);
    // Before a write of the tab's own file: true when it may be overwritten; asks when another
    // program changed it, with No (keep the disk's text) as the default. After No the change
    // counts as not yet offered: the next check offers the reload.
    static bool ConfirmOverwrite(TabInfo& tab, QWidget* parent);
};
