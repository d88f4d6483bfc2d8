/*
 * Shows a query's fetched rows to Qt views, with its own count of shown rows, so a view learns of
 * new rows through insert signals. The source's state change runs Reset, which starts a timer
 * while rows are still to come; the timer and the view's fetchMore lead to TakeArrived, commands
 * to FetchAll. Both read inside Fetched, which then announces the new rows through
 * ShowFetchedRows. The flag changing_ spans resets and reads, and turns away a read asked for
 * meanwhile. The source must outlive the model.
 */
#include "DataSetModel.h"

#include "DataSource.h"
#include "EventHandler.h"
#include "Exception.h"
#include "Query.h"
#include "ScopedFlag.h"
#include "Timing.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QTextDocument>

namespace {
// Listeners of a change may ask for more rows while it is told; none can come until it is over.
QString CellString(const TCell& cell) {
    if (cell.Real)
        return QString::fromStdString(cell.Text());
    return QString::fromUtf8(cell.Bytes.data(), static_cast<qsizetype>(cell.Bytes.size()));
}

// A row is one line high: a value of several lines shows its first line, marked as going on.
const QString kMoreLines = QStringLiteral(" ¶");

// Cuts at the first CR or LF, so either kind of line ending works: "ab\r\ncd" shows as "ab ¶".
// Only the bytes before the break are decoded.
QString FirstLine(const TCell& cell) {
    const std::size_t lineBreak = cell.Bytes.find_first_of("\r\n");
    if (lineBreak == std::string_view::npos)
        return CellString(cell);
    return QString::fromUtf8(cell.Bytes.data(), static_cast<qsizetype>(lineBreak)) + kMoreLines;
}

// Must cut where FirstLine does, as WidestCell ranks rows by this length: "ab\r\ncd" gives 2 + 2 =
// 4, the size of "ab ¶". Bytes are counted undecoded, so a two-byte letter counts twice.
qsizetype FirstLineLength(const TCell& cell) {
    if (cell.Real) {
        char buffer[32];
        return static_cast<qsizetype>(RealText(*cell.Real, buffer).size());
    }
    const std::size_t lineBreak = cell.Bytes.find_first_of("\r\n");
    if (lineBreak == std::string_view::npos)
        return static_cast<qsizetype>(cell.Bytes.size());
    return static_cast<qsizetype>(lineBreak) + kMoreLines.size();
}

// Where the text's nth line break stands, or -1 when it has fewer.
qsizetype NthLineBreak(const QString& text, int n) {
    // Starting at -1 lets the first search begin at 0; in "a\nb\nc" the second break is found at
    // 3.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i)
        if ((at = text.indexOf(u'\n', at + 1)) < 0)
            return -1;
    return at;
}

// A tooltip is laid out whole and may not pass the screen: a long text shows its beginning, cut
// visibly, and only that much of it is ever decoded. Shown as plain text, whatever it holds.
QString TooltipText(const TCell& cell) {
    constexpr qsizetype kChars = 400;
    constexpr int kLines = 15;
    // The cut at 1600 bytes may split a letter, but the truncation below drops the damaged end: in
    // valid UTF-8 a UTF-16 unit takes at most 3 bytes, so the whole letters before it already pass
    // 400 units.
    const std::string_view head =
        cell.Bytes.substr(0, 4 * kChars); // a letter takes 4 bytes at most
    QString text = QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size()));
    bool cut = head.size() < cell.Bytes.size() || text.size() > kChars;
    text.truncate(kChars);
    // The 15th break ends the 15th line, so cutting there keeps 15 lines.
    if (const qsizetype lineBreak = NthLineBreak(text, kLines); lineBreak >= 0) {
        text.truncate(lineBreak);
        cut = true;
    }
    return Qt::convertFromPlainText(cut ? text + QStringLiteral(" …") : text);
}
} // namespace

TDataSetModel::TDataSetModel(TDataSource* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    source_->OnStateChange = [this] { Reset(); };
    arrivals_.setInterval(kArrivalsLook);
    connect(&arrivals_, &QTimer::timeout, this, [this] { TakeArrived(); });
    // The dataset may already be open, with no state change to come that would show it.
    Reset();
}

TDataSetModel::~TDataSetModel() {
    // The callback holds this model's address, so left in place it would call into a destroyed
    // object.
    source_->OnStateChange = nullptr;
}

TQuery* TDataSetModel::ActiveQuery() const {
    TQuery* query = source_->DataSet();
    return query && query->Active() ? query : nullptr;
}

void TDataSetModel::Reset() {
    const TScopedFlag changing(changing_);
    beginResetModel();
    // The first block came with the open, so the view's first layout and paint already show rows.
    TQuery* query = ActiveQuery();
    // The counts change between begin and end, because views ask for them again on endResetModel.
    shownRows_ = query ? query->Rows().RowCount() : 0;
    shownColumns_ = query ? static_cast<int>(query->Fields().size()) : 0;
    readFailure_.clear();
    endResetModel();
    if (query && !query->AllFetched())
        arrivals_.start();
    else
        arrivals_.stop();
    TellReadingChange();
}

void TDataSetModel::AddReadingListener(std::function<void()> listener) {
    readingListeners_.push_back(std::move(listener));
}

void TDataSetModel::TellReadingChange() const {
    for (const auto& listener : readingListeners_)
        listener();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownColumns_;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    const TQuery* query = ActiveQuery();
    // checkIndex compares with shownRows_, so a row fetched but not yet announced gives nothing.
    if (!query || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const TCell cell = query->Rows().Cell(index.row(), index.column());
    const bool number = cell.Kind == TCellKind::Integer || cell.Kind == TCellKind::Real;
    switch (role) {
    case Qt::ToolTipRole:
        if (cell.Kind == TCellKind::Text)
            return TooltipText(cell);
        [[fallthrough]];
    case Qt::DisplayRole:
        if (cell.Kind == TCellKind::Null)
            return QStringLiteral("(NULL)");
        if (cell.Kind == TCellKind::Blob)
            return QStringLiteral("(BLOB, %1 bytes)").arg(cell.Bytes.size());
        return FirstLine(cell);
    case TextLengthRole:
        // These cells show a made-up text instead of their bytes, so its length is what counts: 6
        // for "(NULL)".
        if (cell.Kind == TCellKind::Null || cell.Kind == TCellKind::Blob)
            return data(index, Qt::DisplayRole).toString().size();
        return FirstLineLength(cell);
    case Qt::EditRole:
        if (cell.Kind == TCellKind::Null)
            return QVariant();
        return CellString(cell);
    case Qt::TextAlignmentRole:
        // WidenNumberColumn recognises a number by this AlignRight and reads it back as
        // Qt::Alignment, so both the flag and the type matter beyond drawing.
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
        if (cell.Kind == TCellKind::Null || cell.Kind == TCellKind::Blob)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return {};
    case Qt::FontRole:
        if (cell.Kind == TCellKind::Null || cell.Kind == TCellKind::Blob) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const TQuery* query = ActiveQuery();
    if (!query || section < 0 || section >= shownColumns_)
        return {};
    return QString::fromStdString(query->Fields()[static_cast<std::size_t>(section)].Name);
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    const TQuery* query = ActiveQuery();
    return !parent.isValid() && query && !query->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        TakeArrived();
}

bool TDataSetModel::Truncated() const {
    const TQuery* query = ActiveQuery();
    return query && query->Truncated();
}

bool TDataSetModel::ReadThrough() const {
    const TQuery* query = ActiveQuery();
    // Comparing the counts keeps rows that are fetched but not yet announced from passing as
    // shown.
    return query && query->AllFetched() && !query->Truncated() && readFailure_.empty() &&
           query->Rows().RowCount() == shownRows_;
}

template <class Fetch> void TDataSetModel::Fetched(Fetch fetch) {
    const TScopedFlag changing(changing_);
    try {
        fetch();
    } catch (const std::exception& error) {
        // Recorded before the rows are shown, so that listeners told of the change already find
        // the failure.
        readFailure_ = error.what();
        ShowFetchedRows();
        throw;
    }
    ShowFetchedRows();
}

void TDataSetModel::ShowFetchedRows() {
    const TQuery* query = ActiveQuery();
    const int fetched = query->Rows().RowCount();
    if (fetched != shownRows_) {
        // With 100 rows shown and 250 fetched, rows 100 to 249 are announced. Qt needs
        // beginInsertRows before rowCount changes, so shownRows_ moves between the two calls.
        beginInsertRows({}, shownRows_, fetched - 1);
        shownRows_ = fetched;
        endInsertRows();
    }
    // The running timer also marks that the end of the reading has not been told, so it is told
    // here once; a result complete at its open was told by Reset.
    if (query->AllFetched() && arrivals_.isActive()) {
        arrivals_.stop();
        TellReadingChange();
    }
}

// A failure of the reading shows once; the rows before it stay, and no more are asked for.
void TDataSetModel::TakeArrived() {
    TQuery* query = ActiveQuery();
    // A data call may wait in a nested event loop, where the timer still fires; such a tick does
    // nothing.
    if (!query || changing_)
        return;
    RunHandler([&] { Fetched([query] { query->TakeArrivedRows(); }); });
}

void TDataSetModel::FetchAll() {
    TQuery* query = ActiveQuery();
    // Reset clears the failure, so it blocks only the result it belongs to.
    if (!readFailure_.empty())
        throw Exception(readFailure_);
    if (!query || changing_)
        return;
    Fetched([query] { query->FetchAll(); });
}
