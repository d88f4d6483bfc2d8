/*
 * Fills stores cell by cell or by appending whole stores, then reads cells back by row and column.
 * Cells go in left to right, and the column count given to the constructor decides where a row
 * ends. The row numbers are chosen around multiples of 512, where the store passes from one block
 * to the next.
 */
#include "ResultStore.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TResultStore, KeepsEveryCellAcrossBlocks) {
    TResultStore store(3);
    const int rows = 1500;
    for (int row = 0; row < rows; ++row) {
        store.Add(TCellKind::Integer, std::to_string(row));
        // Odd rows hold empty text, which must come back as Text and not as Null.
        store.Add(TCellKind::Text, row % 2 ? "" : std::string("x").append(std::to_string(row)));
        store.AddNull();
    }
    ASSERT_EQ(store.RowCount(), rows);
    // 511 and 512 are the last row of the first block and the first of the second; 1023 ends the
    // second, and 1499 is the last row of all.
    for (int row : {0, 1, 511, 512, 1023, 1499}) {
        EXPECT_EQ(store.Cell(row, 0).Bytes, std::to_string(row));
        EXPECT_EQ(store.Cell(row, 0).Kind, TCellKind::Integer);
        EXPECT_EQ(store.Cell(row, 1).Kind, TCellKind::Text);
        EXPECT_EQ(store.Cell(row, 1).Bytes,
                  row % 2 ? "" : std::string("x").append(std::to_string(row)));
        EXPECT_EQ(store.Cell(row, 2).Kind, TCellKind::Null);
    }
}

TEST(TResultStore, KeepsBinaryRealsBesideText) {
    TResultStore store(2);
    for (int row = 0; row < 600; ++row) {
        store.AddReal(row + 0.5);
        store.Add(TCellKind::Real, "1.25");
    }
    for (int row : {0, 511, 512, 599}) {
        const TCell binary = store.Cell(row, 0);
        EXPECT_EQ(binary.Kind, TCellKind::Real);
        EXPECT_EQ(binary.Real, row + 0.5);
        EXPECT_EQ(binary.Text(), std::to_string(row) + ".5");
        const TCell text = store.Cell(row, 1);
        // A real added as text keeps its text and has no binary value; one added by AddReal has
        // the value, and Text writes it out.
        EXPECT_FALSE(text.Real);
        EXPECT_EQ(text.Text(), "1.25");
    }
}

// Pieces appended on a block boundary are taken over whole, others copied: either way every
// row reads back in order, binary reals too.
TEST(TResultStore, AppendedPiecesReadBackInOrder) {
    const auto piece = [](int first, int count) {
        TResultStore store(2);
        for (int row = first; row < first + count; ++row) {
            store.Add(TCellKind::Integer, std::to_string(row));
            store.AddReal(row + 0.25);
        }
        return store;
    };
    // In "off them" the pieces start at rows 0, 256, 512, 1024 and 1324, so both ways of appending
    // meet in one store.
    const struct {
        const char* name;
        std::vector<int> pieces;
    } cases[] = {
        {"on boundaries", {512, 512, 100}},
        {"off them", {256, 256, 512, 300, 7}},
        {"into an empty store", {0, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TResultStore store(2);
        int total = 0;
        for (int count : c.pieces) {
            // The rows so far are also the next piece's first number, so the numbering runs on
            // across pieces.
            store.Append(piece(total, count));
            total += count;
        }
        ASSERT_EQ(store.RowCount(), total);
        for (int row = 0; row < total; ++row) {
            ASSERT_EQ(store.Cell(row, 0).Bytes, std::to_string(row));
            ASSERT_EQ(store.Cell(row, 1).Real, row + 0.25);
        }
    }
}
