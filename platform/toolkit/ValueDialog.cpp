/*
 * Shows one cell's whole value in a read-only window and copies it to the clipboard on request.
 * The constructor turns the cell into three separate strings: a description of its place and kind,
 * the text shown and the text copied. The last two differ for binary values, where the view is a
 * hex dump cut at kHexDumpBytes and the copy is the full value in the grid's tab-separated form.
 * All three are built up front, so a later click on the copy button doesn't need the cell.
 */
#include "ValueDialog.h"

#include "ResultText.h"
#include "ScreenPlacement.h"
#include "SlovenianCount.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kBytesPerLine = 16;

// Characters, not bytes: a UTF-8 sequence starts at every byte that continues none.
long long Characters(std::string_view text) {
    // Continuation bytes have 10 as their top two bits, so "č" (C4 8D) counts once.
    return std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    });
}

QString Bytes(std::size_t count) {
    return Counted(static_cast<long long>(count), {"bajt", "bajta", "bajti", "bajtov"});
}

// What the value is, after the place it comes from.
QString Description(const std::string& column, int row, const TCell& cell) {
    // Rows count from 0 in the code and from 1 on the screen.
    QString place =
        QString("Stolpec »%1«, vrstica %2: ").arg(QString::fromStdString(column)).arg(row + 1);
    switch (cell.Kind) {
    case TCellKind::Null:
        return place + "NULL";
    case TCellKind::Blob:
        place += "binarna vrednost, " + Bytes(cell.Bytes.size());
        // A value of exactly kHexDumpBytes is shown whole, so the note about the cut appears only
        // from one byte more.
        if (cell.Bytes.size() > kHexDumpBytes)
            place += "; prikazanih je prvih " + Bytes(kHexDumpBytes);
        return place;
    case TCellKind::Integer:
    case TCellKind::Real:
        return place + "število";
    case TCellKind::Text:
        return place + "besedilo, " +
               Counted(Characters(cell.Bytes), {"znak", "znaka", "znaki", "znakov"});
    }
    return place;
}

QString Shown(const TCell& cell) {
    switch (cell.Kind) {
    case TCellKind::Null:
        return "NULL";
    case TCellKind::Blob:
        return QString::fromStdString(HexDump(cell.Bytes.substr(0, kHexDumpBytes)));
    default:
        return QString::fromStdString(cell.Text());
    }
}

// As the grid's copy has it, without the quoting that keeps a table's shape.
QString Copied(const TCell& cell) {
    if (cell.Kind != TCellKind::Blob)
        return QString::fromStdString(cell.Text());
    std::string hex;
    AppendCell(hex, cell, TTextFormat::Tsv);
    return QString::fromStdString(hex);
}
} // namespace

std::string HexDump(std::string_view bytes) {
    std::string dump;
    // Room for the longest offset, 16 hex digits on a 64-bit system, with its space and the ending
    // zero.
    char piece[24];
    for (std::size_t line = 0; line < bytes.size(); line += kBytesPerLine) {
        const std::string_view part = bytes.substr(line, kBytesPerLine);
        std::snprintf(piece, sizeof piece, "%08zx ", line);
        dump += piece;
        for (std::size_t i = 0; i < kBytesPerLine; ++i) {
            if (i % 8 == 0)
                dump += ' ';
            // The cast keeps a byte such as 0xff from being sign-extended to ffffffff where char
            // is signed.
            if (i < part.size())
                std::snprintf(piece, sizeof piece, "%02x ", static_cast<unsigned char>(part[i]));
            // A short last line is padded with three blanks for each absent byte, the width of one
            // "%02x ", so its text column lines up with those above.
            dump += i < part.size() ? piece : "   ";
        }
        dump += " |";
        // A byte of 0x80 or more becomes a dot whether char is signed or not, as it fails one of
        // the two tests.
        for (const char byte : part)
            dump += byte >= 0x20 && byte < 0x7f ? byte : '.';
        dump += "|\n";
    }
    return dump;
}

TValueDialog::TValueDialog(QWidget* owner, const std::string& column, int row, const TCell& cell)
    : TModalForm(owner) {
    setObjectName("ValueDialog");
    setWindowTitle("Vrednost");
    auto* description = new QLabel(Description(column, row, cell), this);
    description->setObjectName("Description");
    auto* value = new QPlainTextEdit(Shown(cell), this);
    value->setObjectName("Value");
    value->setReadOnly(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    value->setFont(fixed);
    // Wrapped lines would break the dump's columns.
    if (cell.Kind == TCellKind::Blob)
        value->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton("Kopiraj", QDialogButtonBox::ActionRole);
    copy->setObjectName("Copy");
    copy->setEnabled(cell.Kind != TCellKind::Null);
    connect(copy, &QPushButton::clicked, this,
            [copied = Copied(cell)] { QApplication::clipboard()->setText(copied); });
    QPushButton* close = buttons->addButton("Zapri", QDialogButtonBox::RejectRole);
    close->setObjectName("Close");
    close->setDefault(true);
    SetModalResult(close, mrCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(value);
    layout->addWidget(buttons);
    resize(640, 420);
    CentreOnScreen(this);
}
