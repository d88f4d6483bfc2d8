#pragma once
#include "Driver.h"
#include "MariaDbLink.h"
#include "MariaDbValues.h"

#include <vector>

// The result set of one statement, read row by row as the server sends it (mysql_use_result),
// so client memory stays flat on a huge result. Once read through it holds nothing on the
// session; closed before that, it kills the statement and reads off what is left, so the
// session is free. Lives no longer than its connection.
class TMariaDbCursor : public TCursor {
public:
    // After the statement went and said it has a result set.
    explicit TMariaDbCursor(TMariaDbLink& link);
    ~TMariaDbCursor() override;
    TMariaDbCursor(const TMariaDbCursor&) = delete;
    TMariaDbCursor& operator=(const TMariaDbCursor&) = delete;

    const std::vector<TFieldDef>& Fields() const override { return fields_; }
    int Fetch(int maxRows, TResultStore& store) override;

private:
    void Ended();
    int Finish();

    TMariaDbLink& link_;
    TMysqlResult result_;
    MYSQL_ROW pending_ = nullptr; // the first row, read on opening
    std::vector<TFieldDef> fields_;
    std::vector<TMariaDbColumn> columns_;
};
