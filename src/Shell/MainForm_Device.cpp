// Constraint commands of the window: the FPGA device check, the port check (F12) and the device menu.
#include "Shell/MainForm.h"

#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/FileKindTable.h"
#include "Shell/MainForm_ToolsSupport.h"
#include "Tools/PinFileReader.h"
#include "Tools/PinoutLoaderFactory.h"
#include "Tools/PortCheckStatus.h"
#include "Tools/PortExtractorFactory.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XilinxDeviceChecker.h"
#include "Tools/XilinxPinoutLoader.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QWidgetAction>

using SB = QsciScintillaBase;
using namespace ToolSupport;

namespace {

// Runs the step when Enter reaches the watched widget, before the menu sees the key.
class EnterKeyFilter : public QObject {
public:
    // The parent owns the filter, and both uses below pass the watched widget as parent, so the
    // two go together. onEnter is called without a test, so it must hold a callable.
    EnterKeyFilter(std::function<void()> onEnter, QObject* parent) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the keypad; both confirm.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true ends the delivery, so the watched line edit or list does not
                // handle the key as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// A constraint text without one pin assignment of a form the check reads: it has nothing to
// check there, and says so rather than pass it.
const QString kNoPins =
    QStringLiteral("⚠️ 未找到引脚约束（PACKAGE_PIN / IO_LOC / set_location_assignment / PAP_IO_LOC），没有可检查的引脚");
// Both tests are needed: a text with 0 pins but one syntax issue still has a result to report.
bool NothingToCheck(const FpgaCheckResult& r) { return r.ConstrainedPins == 0 && r.Issues.isEmpty(); }

// Another vendor's pin file, or pins placed only in other vendors' forms (Gowin, Quartus,
// Pango): no Xilinx device has them.
bool OtherVendorsPins(const QString& path, const QString& text) {
    // The file kind decides before the text is read, so a vendor pin file counts even if no pin is
    // found in it.
    if (const FileKindRow* row = FileKindTable::Find(path); row && row->Role == FileRole::VendorPins) return true;
    bool vendor = false;
    for (const XdcPort& p : PinFileReader().Extract(text)) {
        // Ports without a pin say nothing about the vendor. One pin in a form not marked
        // VendorForm settles the answer as false, so a text with three vendor-form pins and one
        // other is still checked as Xilinx. With no pins at all the result is false too.
        if (!p.PackagePin) continue;
        if (!p.VendorForm) return false;
        vendor = true;
    }
    return vendor;
}

}  // namespace

// Colours the text that the right editor holds now, so the report has to be set before this runs.
// Each line gets at most one line style, and its line mark is painted on top.
void MainForm::ApplyDeviceCheckHighlighting() {
    Sci* ed = m_rightEditor;
    if (!ed) return;
    // Records this method as the colouring that belongs to the current output. It comes after the
    // null test, so nothing is recorded without an editor.
    m_outputColouring = [this] { ApplyDeviceCheckHighlighting(); };
    // With the container lexer Scintilla leaves styling to the host, so no built-in lexer paints
    // over the colours set below.
    ed->SetLexer(SciRes::LexerContainer);
    // Lines that match no rule below are not painted, so old styles must be cleared or they would
    // stay visible there.
    ed->DF(SB::SCI_CLEARDOCUMENTSTYLE);
    constexpr int kError = SciRes::StyleDeviceCheckFirst;
    constexpr int kWarningLine = kError + 1;
    constexpr int kComment = kError + 2;
    constexpr int kLineMark = SciRes::StyleDeviceCheckLast;
    // The four styles take consecutive numbers from first to last; the build stops if the range in
    // SciRes no longer fits them.
    static_assert(kLineMark == kError + 3);
    ed->SetStyleFore(kError, QColor(255, 60, 60));
    ed->SetStyleFore(kWarningLine, QColor(255, 255, 0));
    ed->SetStyleFore(kComment, QColor(170, 170, 170));
    ed->SetStyleFore(kLineMark, QColor(100, 180, 255));
    // Makes the line marks clickable. The zero in the next call turns off a separate hover colour,
    // so a mark keeps its own.
    ed->DF(SB::SCI_STYLESETHOTSPOT, kLineMark, 1);
    ed->DF(SB::SCI_SETHOTSPOTACTIVEFORE, 0, 0);

    static const QRegularExpression lineMark(QStringLiteral("\\(line (\\d+)\\)"));
    const auto paint = [ed](qsizetype start, qsizetype length, int style) {
        ed->DF(SB::SCI_STARTSTYLING, static_cast<uintptr_t>(start), 0);
        ed->DF(SB::SCI_SETSTYLING, static_cast<uintptr_t>(length), style);
    };
    // Scintilla positions are byte offsets, so the walk runs over UTF-8 bytes; counting QString
    // characters would drift after the first emoji.
    const QByteArray bytes = ed->TextBytes();
    qsizetype start = 0;
    // The <= admits the empty line after a final newline. For "a\n", size 2, start goes 0, 2, 3:
    // the pass at 2 finds an empty line and 3 ends the loop.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        qsizetype contentEnd = end;
        // The report uses \r\n, so the \r is left out of the line before it is tested and painted.
        if (contentEnd > start && bytes.at(contentEnd - 1) == '\r') --contentEnd;
        const QByteArray line = bytes.mid(start, contentEnd - start);
        int style = -1;
        // The order is the priority: a header note such as "# ⚠️ ..." starts with # but gets the
        // warning colour, and a line with both marks shows as an error.
        if (line.contains("❌"))
            style = kError;
        else if (line.contains("⚠"))
            style = kWarningLine;
        else if (line.startsWith('#'))
            style = kComment;
        if (style >= 0) paint(start, line.size(), style);
        const QString text = QString::fromUtf8(line);
        // Painted after the whole line, otherwise the line style would cover the mark. Only the
        // first mark of a line is taken.
        if (const QRegularExpressionMatch m = lineMark.match(text); m.hasMatch()) {
            const qsizetype at = text.left(m.capturedStart()).toUtf8().size();
            paint(start + at, m.captured().toUtf8().size(), kLineMark);
        }
        start = end + 1;
    }
}

// Reads the active tab, settles on a device, and runs either the general check or the full pin
// check. Early failures and exceptions both end in fail, so the right pane shows a report in each
// case.
void MainForm::CheckFpgaDevice(TabManager* tabs) {
    QString fileName;
    // The report's line marks lead to the checked tab (in whichever pane) or its file.
    ReportDocument document;
    // Captured by reference because fileName is filled later, inside the try block; until then the
    // header has a blank name.
    const auto header = [&fileName] {
        return QStringLiteral("# Constraint file: ") + fileName + QStringLiteral("\r\n");
    };
    const auto fail = [&](const QString& message) {
        EnsureRightPanelOpen();
        SetOutput(header() + QStringLiteral("# ⚠️ ") + message, 0);
        SetTimedStatus(QStringLiteral("⚠️ ") + message, kFailure);
    };
    const auto show = [&](const FpgaCheckResult& result, const QString& note) {
        EnsureRightPanelOpen();
        QString text = header();
        if (!note.isEmpty()) text += QStringLiteral("# ") + note + QStringLiteral("\r\n");
        // The text goes in first, as ApplyDeviceCheckHighlighting reads it back from the editor.
        SetOutput(text + XilinxDeviceChecker::FormatResult(result), 0);
        SetReportDocument(document);
        ApplyDeviceCheckHighlighting();
    };
    try {
        QString text;
        ConstraintComments comments = ConstraintComments::Hash;
        if (tabs) {
            // Must come before the read below, which takes the text from the tab record and not
            // from the editor.
            tabs->SaveCurrent();
            if (const TabInfo* tab = tabs->GetTabDataNoSave(tabs->ActiveIndex())) {
                text = tab->Text;
                fileName = QFileInfo(tab->FilePath).fileName();
                comments = XilinxDeviceChecker::CommentsOf(tab->FilePath);
                document = {tab->FilePath, tabs, tab};
            }
        }
        // A text of blanks alone counts as empty. Null tabs or no active tab also end here,
        // because text was never filled.
        if (text.trimmed().isEmpty()) return fail(QStringLiteral("Constraint file is empty"));

        // A device found in the constraint text wins over the one set in the device menu, which
        // serves only as a fallback.
        std::optional<QString> device = XilinxDeviceChecker::DetectDevice(text);
        if (!device) device = XilinxDeviceChecker::CurrentDevice();
        const bool otherVendor = OtherVendorsPins(document.Path, text);
        // Other vendors' pins take this branch even when a device is known, since checking them
        // against a Xilinx pin map would be pointless.
        if (!device || otherVendor) {
            const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(text, comments);
            // The note names the checks that ran.
            const bool pins = r.ConstrainedPins > 0;
            const QString note =
                otherVendor
                    ? (pins ? QStringLiteral("⚠️ Not a Xilinx pin file — only duplicate-pin & syntax checks run "
                                             "(the device check reads Xilinx pins).")
                            : QStringLiteral("⚠️ Not a Xilinx pin file and no pin assignment found — only the syntax "
                                             "check runs."))
                : pins ? QStringLiteral("⚠️ No FPGA device set — only duplicate-pin & syntax checks run. "
                                        "Set device for pin-existence/Bank checks.")
                       : QStringLiteral("⚠️ No FPGA device set and no pin assignment found — only the syntax check runs.");
            show(r, note);
            // Why no device check ran.
            const QString why = otherVendor ? QStringLiteral("(非 Xilinx 引脚文件)") : QStringLiteral("(未设型号)");
            // Tested before the pass case: with 0 pins and 0 issues the next branch would report a
            // passed check.
            if (NothingToCheck(r))
                SetTimedStatus(kNoPins, kWarning);
            else if (r.Issues.isEmpty())
                SetTimedStatus(QStringLiteral("✅ 通用检查通过") + why + QStringLiteral(": ") +
                                   QString::number(r.ConstrainedPins) + QStringLiteral(" 个引脚，无重复/语法问题"),
                               kSuccess);
            else
                SetTimedStatus(QStringLiteral("⚠️ 通用检查") + why + QStringLiteral(": ") +
                                   QString::number(r.ErrorCount()) +
                                   QStringLiteral(" 错误 + ") + QString::number(r.WarningCount()) +
                                   QStringLiteral(" 警告"),
                               kWarning);
            return;
        }
        const XdcVendor vendor = XdcGenerator::CurrentVendor();
        // Comes after the general check, so with another vendor set, a text without a known device
        // still gets that check. Only the pin check below is refused.
        if (vendor != XdcVendor::Xilinx)
            return fail(QStringLiteral("当前厂商（") + XdcVendorName(vendor) + QStringLiteral("）暂不支持引脚检查"));

        IPinoutLoader& loader = PinoutLoaderFactory::Create(XdcVendor::Xilinx);
        const std::optional<QString> key = loader.FindCsv(*device, loader.ResolvePinoutRoot());
        if (!key) return fail(QStringLiteral("Pin data CSV not found for device ") + *device);
        PinMap pins;
        // The inner handler only adds that loading the pin data went wrong; other exceptions reach
        // the outer one with their plain message.
        try {
            pins = loader.Load(*key);
        } catch (const std::exception& e) {
            return fail(QStringLiteral("Pin data load failed: ") + Message(e));
        }
        const FpgaCheckResult r = XilinxDeviceChecker::Check(text, pins, *device, comments);
        show(r, QString());
        if (NothingToCheck(r))
            SetTimedStatus(kNoPins, kWarning);
        else if (r.Issues.isEmpty())
            SetTimedStatus(QStringLiteral("✅ Device check passed(") + *device + QStringLiteral("): ") +
                               QString::number(r.ConstrainedPins) + QStringLiteral(" pin(s) all valid"),
                           kSuccess);
        else
            SetTimedStatus(QStringLiteral("⚠️ Device check(") + *device + QStringLiteral("): ") +
                               QString::number(r.ErrorCount()) + QStringLiteral(" error(s) + ") +
                               QString::number(r.WarningCount()) + QStringLiteral(" warning(s)"),
                           kWarning);
    } catch (const std::exception& e) {
        // fileName keeps what was read before the throw, so the header still names the file if the
        // tab had been read.
        fail(Message(e));
    }
}

bool MainForm::IsConstraintFile(const QString& path) { return DocType::IsConstraintFile(path); }

bool MainForm::LooksLikeConstraint(const QString& text) {
    static const QRegularExpression module(QStringLiteral("\\bmodule\\s+\\w+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep "my_get_ports" from matching, because an underscore counts as a
    // word character.
    static const QRegularExpression command(
        QStringLiteral("\\b(get_ports|set_property|PACKAGE_PIN|create_clock|create_generated_clock|current_design|"
                       "IOSTANDARD|set_input_delay|set_output_delay|set_false_path|set_location_assignment|"
                       "set_global_assignment)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A module declaration rules the text out first, so Verilog source that mentions get_ports in
    // a comment is not taken for constraints.
    if (text.trimmed().isEmpty() || module.match(text).hasMatch()) return false;
    return command.match(text).hasMatch() || DocType::IsPinCommandText(text);
}

// Compares the left pane's active Verilog text with the constraints in the right pane's active
// tab. The outcome goes to the status line only, so the output text is not replaced.
void MainForm::CheckVerilogXdc() {
    try {
        const QString left = m_leftTabs ? m_leftTabs->ActiveText() : QString();
        if (left.trimmed().isEmpty()) {
            SetTimedStatus(QStringLiteral("⚠️ 请先打开 Verilog 文件"), kWarning);
            return;
        }
        // No null test is needed: left can only be non-empty when m_leftTabs exists.
        const QString leftPath = m_leftTabs->ActiveFile();
        // A tab without a Verilog ending, such as a new unsaved one, is still accepted if the left
        // editor uses the C-family lexer.
        const bool verilog =
            HasVerilogExtension(leftPath) || (m_leftEditor && m_leftEditor->Lexer() == SciRes::LexerCFamily);
        if (!verilog) {
            SetTimedStatus(
                IsConstraintFile(leftPath)
                    ? QStringLiteral("⚠️ 当前标签是约束文件，请先切回 Verilog 标签再按 F12")
                    : QStringLiteral("⚠️ 请先打开 Verilog 文件（.v/.sv/.svh）"),
                kWarning);
            return;
        }
        QString right;
        QString rightPath;
        int rightIndex = -1;
        if (m_rightTabs) {
            m_rightTabs->SaveCurrent();
            rightIndex = m_rightTabs->ActiveIndex();
            if (const TabInfo* tab = m_rightTabs->GetTabDataNoSave(rightIndex)) {
                right = tab->Text;
                rightPath = tab->FilePath;
            }
        }
        const bool isFile = IsConstraintFile(rightPath);
        // Text that is not from a constraint file is named by its place: tab 0 is the output
        // panel, and other tabs count as pasted text.
        const QString label = isFile            ? QFileInfo(rightPath).fileName()
                              : rightIndex == 0 ? QStringLiteral("输出面板约束")
                                                : QStringLiteral("右侧粘贴约束");
        // A constraint file only has to hold some text. Anything else must also look like
        // constraints, or a report left in the output tab would be compared with the ports.
        if (right.trimmed().isEmpty() || (!isFile && !LooksLikeConstraint(right))) {
            SetTimedStatus(QStringLiteral("⚠️ 右侧未找到约束内容：请打开/拖入 .xdc 文件，或在右侧粘贴含 "
                                          "get_ports/set_property 的约束"),
                           kWarning);
            return;
        }
        const IPortExtractor& extractor = PortExtractorFactory::Create(XdcGenerator::CurrentVendor());
        const PortCheckStatus status = PortCheckStatus::Of(VerilogXdcChecker::Check(left, right, extractor), label);
        SetTimedStatus(status.Text, status.Colour);
    } catch (const std::exception& e) {
        SetTimedStatus(QStringLiteral("❌ ") + Message(e), QColor(255, 60, 60));
    }
}

// Rebuilds the menu on each call. For a vendor other than Xilinx it stays empty and its title is
// left as it was.
void MainForm::RefreshDeviceMenu(QMenu* menu) {
    if (!menu) return;
    // Deletes the actions the menu owns, including the widget actions of the last call with their
    // hosts, so filters and lists do not pile up.
    menu->clear();
    if (XdcGenerator::CurrentVendor() != XdcVendor::Xilinx) return;
    QStringList devices;
    // A failed listing leaves devices empty, but the menu is still built so that the current
    // choice can be cancelled.
    try {
        IPinoutLoader& loader = PinoutLoaderFactory::Create(XdcVendor::Xilinx);
        devices = loader.ListDevices(loader.ResolvePinoutRoot());
    } catch (const std::exception& e) {
        SetTimedStatus(QStringLiteral("❌ ") + Message(e), kFailure);
    }

    // Has no parent because the widget action takes ownership of it in setDefaultWidget; the line
    // edit goes with its host.
    auto* filterHost = new QWidget;
    filterHost->setFixedSize(200, 24);
    auto* filter = new QLineEdit(filterHost);
    filter->setGeometry(1, 1, 198, 22);
    filter->setFrame(true);
    filter->setToolTip(QStringLiteral("输入型号字符筛选，回车确认"));
    auto* filterItem = new QWidgetAction(menu);
    filterItem->setDefaultWidget(filterHost);
    menu->addAction(filterItem);

    auto* listHost = new QWidget;
    listHost->setFixedSize(200, 322);
    auto* list = new QListWidget(listHost);
    list->setGeometry(0, 1, 200, 320);
    auto* listItem = new QWidgetAction(menu);
    listItem->setDefaultWidget(listHost);
    menu->addAction(listItem);
    QAction* clear = menu->addAction(QStringLiteral("取消选择"));

    // Captures devices by value, since the lambda is kept by connections that outlive this call.
    const auto refill = [devices, list, filter] {
        // A part typed or set as Vivado writes it (xc7a35ticsg324-1L) stands for its device.
        const QStringList typed = XilinxPinoutLoader::DevicesOfPart(filter->text());
        const std::optional<QString> current = XilinxDeviceChecker::CurrentDevice();
        const QStringList chosen = current ? XilinxPinoutLoader::DevicesOfPart(*current) : QStringList();
        list->clear();
        for (const QString& d : devices) {
            // Substring match without regard to case: a device stays if it contains one of the
            // typed names. With no names at all none_of is true and the list ends up empty.
            if (std::none_of(typed.cbegin(), typed.cend(),
                             [&d](const QString& t) { return d.contains(t, Qt::CaseInsensitive); }))
                continue;
            list->addItem(d);
            // The row just added is the last one. Selecting it from code does not raise
            // itemClicked, so a refill does not choose a device.
            if (chosen.contains(d, Qt::CaseInsensitive)) list->setCurrentRow(list->count() - 1);
        }
    };
    const auto choose = [this, menu](const QString& device) {
        XilinxDeviceChecker::SetCurrentDevice(device);
        menu->setTitle(QStringLiteral("FPGA器件: ") + device);
        SetTimedStatus(QStringLiteral("🔬 默认器件: ") + device);
        SaveConfig();
    };
    // The list is the context object, so the connection ends when the list is destroyed.
    connect(filter, &QLineEdit::textChanged, list, refill);
    filter->installEventFilter(new EnterKeyFilter(
        [this, filter, devices, choose, refill] {
            const QString wanted = filter->text().trimmed();
            const QStringList names = XilinxPinoutLoader::DevicesOfPart(wanted);
            // Here contains compares whole names, unlike the substring match in refill: a fragment
            // narrows the list, but Enter takes only a device whose full name is among names.
            const auto found = std::find_if(devices.cbegin(), devices.cend(),
                                            [&names](const QString& d) { return names.contains(d, Qt::CaseInsensitive); });
            if (found != devices.cend())
                choose(*found);
            else if (!wanted.isEmpty())
                SetTimedStatus(QStringLiteral("⚠️ no pin data for ") + wanted, kWarning);
            // Runs after choose, so the selected row follows the new current device.
            refill();
        },
        filter));
    const auto chooseSelected = [list, choose] {
        // A list can have a current item that is not selected, so both are tested; without a
        // selection Enter does nothing.
        if (const QListWidgetItem* item = list->currentItem(); item && item->isSelected()) choose(item->text());
    };
    list->installEventFilter(new EnterKeyFilter(chooseSelected, list));
    connect(list, &QListWidget::itemClicked, list, [chooseSelected](QListWidgetItem*) { chooseSelected(); });
    connect(clear, &QAction::triggered, menu, [this, menu] {
        // With no device stored, later checks depend on one named in the constraint text and
        // otherwise run only the general check.
        XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
        const QString unset = QStringLiteral("FPGA器件（未设置）");
        menu->setTitle(unset);
        SetTimedStatus(unset);
        SaveConfig();
    });

    // The first fill is called directly, because textChanged has not fired for the new field.
    refill();
    const std::optional<QString> current = XilinxDeviceChecker::CurrentDevice();
    menu->setTitle(current ? QStringLiteral("FPGA器件: ") + *current : QStringLiteral("FPGA器件（未设置）"));
}
