// "Open" as the console does it: a query opened on a data source that a shown grid is bound to.

#include "Cases.h"
#include "Harness.h"
#include "Tables.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "Database.h"
#include "Query.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace {
// A grid on a window of the console's size, over a query on a database opened before anything
// is timed (a PostgreSQL alias takes its password from PGPASSWORD, so no login is asked).
class TGridWindow {
public:
    explicit TGridWindow(const std::string& alias) : grid_(new TDBGrid(&window_, &source_)) {
        db_.SetAliasName(alias);
        db_.SetDatabaseName("DBBENCH");
        db_.LoginPrompt = false;
        query_.Name = "Iq";
        query_.SetDatabaseName("DBBENCH");
        source_.SetDataSet(&query_);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid_);
        window_.resize(485, 416);
        window_.show();
        db_.Open();
        QCoreApplication::processEvents();
    }

    void Open(const std::string& sql) {
        query_.SQL.Clear();
        query_.SQL.AddStrings(SplitLines(sql));
        query_.Open();
    }
    void Close() {
        query_.Close();
        QCoreApplication::processEvents();
    }
    TDBGrid& Grid() { return *grid_; }

private:
    TDatabase db_;
    TQuery query_;
    TDataSource source_;
    QWidget window_;
    TDBGrid* grid_;
};

// Counts the paints of the grid's cells while the model holds rows.
class TPaintCount : public QObject {
public:
    TPaintCount(QWidget* viewport, const TDataSetModel& model) : QObject(viewport), model_(model) {
        viewport->installEventFilter(this);
    }
    int Count() const { return count_; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && model_.rowCount() > 0)
            ++count_;
        return false;
    }

private:
    const TDataSetModel& model_;
    int count_ = 0;
};

// Processes events until the condition holds; a minute without it is a fault of the harness.
void ProcessEventsUntil(const std::function<bool()>& condition) {
    const double deadline = Now() + 60;
    while (!condition()) {
        if (Now() > deadline)
            throw std::runtime_error("the grid did not show its rows within a minute");
        QCoreApplication::processEvents();
    }
}
} // namespace

// From "Open" until the grid's model holds the first block, in runs back to back as the raw
// loop's are; then, in runs of their own, on until the grid has drawn it.
void GridFirstBlock(TCaseArgs& args) {
    TApplication application(args.argc, args.argv);
    application.Initialize();
    TGridWindow window(args.Param(0));
    TDataSetModel& model = *window.Grid().Model();
    const TPaintCount* paints = new TPaintCount(window.Grid().viewport(), model);
    const long long runs = args.Number(1);
    TSamples held;
    for (long long run = 0; run <= runs; ++run) {
        const double start = Now();
        window.Open(kSelectAll);
        ProcessEventsUntil([&] { return model.rowCount() > 0; });
        if (run > 0) // the first run warms the caches
            held.Add(Now() - start);
        window.Close();
    }
    TSamples drawn;
    for (long long run = 0; run <= runs; ++run) {
        const int paintsBefore = paints->Count();
        const double start = Now();
        window.Open(kSelectAll);
        ProcessEventsUntil([&] { return paints->Count() > paintsBefore; });
        if (run > 0)
            drawn.Add(Now() - start);
        window.Close();
    }
    Report("seconds", held.Median());
    Report("drawn_seconds", drawn.Median());
}

// From "Open" until the model holds every row and the grid shows the last screen.
void GridScroll(TCaseArgs& args) {
    TApplication application(args.argc, args.argv);
    application.Initialize();
    TGridWindow window(args.Param(0));
    TDataSetModel& model = *window.Grid().Model();
    Report("rss_before", PeakRss());
    TSamples samples;
    for (long long run = 0; run < args.Number(1); ++run) {
        const double start = Now();
        window.Open(kSelectAll);
        while (model.canFetchMore({}))
            model.fetchMore({});
        window.Grid().scrollToBottom();
        QCoreApplication::processEvents();
        samples.Add(Now() - start);
        Report("rows", model.rowCount());
        window.Close();
    }
    Report("seconds", samples.Median());
}
