#include "DBGrid.h"

#include "DataSetModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <map>

TDBGrid::TDBGrid(QWidget* parent, TDataSource* source)
    : QTableView(parent), model_(new TDataSetModel(source, this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

QString TDBGrid::SelectionText() const {
    std::map<int, std::map<int, QString>> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        cells[index.row()][index.column()] = index.data(Qt::EditRole).toString();
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList values;
        for (const auto& [column, value] : columns)
            values << value;
        lines << values.join('\t');
    }
    return lines.join('\n');
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        return;
    }
    QTableView::keyPressEvent(event);
}
