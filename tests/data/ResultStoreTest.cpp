#include "ResultStore.h"

#include <gtest/gtest.h>

TEST(TResultStore, KeepsEveryCellAcrossBlocks) {
    TResultStore store(3);
    const int rows = 1500;
    for (int row = 0; row < rows; ++row) {
        store.Add(TCellKind::Integer, std::to_string(row));
        store.Add(TCellKind::Text, row % 2 ? "" : "x" + std::to_string(row));
        store.AddNull();
    }
    ASSERT_EQ(store.RowCount(), rows);
    for (int row : {0, 1, 511, 512, 1023, 1499}) {
        EXPECT_EQ(store.Cell(row, 0).Bytes, std::to_string(row));
        EXPECT_EQ(store.Cell(row, 0).Kind, TCellKind::Integer);
        EXPECT_EQ(store.Cell(row, 1).Kind, TCellKind::Text);
        EXPECT_EQ(store.Cell(row, 1).Bytes, row % 2 ? "" : "x" + std::to_string(row));
        EXPECT_EQ(store.Cell(row, 2).Kind, TCellKind::Null);
    }
}
