#pragma once
#include "Strings.h"

#include <QString>

class QPlainTextEdit;

// A memo read as lines: every line break ends a line (Enter's paragraph break and Shift+Enter's
// line break alike), a final break adds no empty line, and a line wrapped on screen is still one
// line. Reading costs the memo's length once.
TStrings MemoLines(const QPlainTextEdit* memo);
// Whether the memo holds no line at all; costs nothing however long the memo is.
bool MemoIsEmpty(const QPlainTextEdit* memo);
// Replaces the memo's text with the lines, each a paragraph of its own ended by a break.
void SetMemoLines(QPlainTextEdit* memo, const TStrings& lines);
// Replaces the memo's text with the lines of a text, as SetMemoLines(SplitLines(text)) does, at
// the cost of one pass over the text, as one step of the memo's undo history; the cursor goes to
// the start.
void SetMemoText(QPlainTextEdit* memo, std::string text);
// Appends the lines after the memo's last line, each ended by a line break, as line breaks
// within paragraphs of 64 lines (the history's dumps), a long line ending its paragraph. Costs
// only what it appends, however long the memo already is.
void AppendMemoLines(QPlainTextEdit* memo, const TStrings& lines);
// The two steps of AppendMemoLines: the text to append, made on any thread, and its appending.
QString MemoBlockText(const TStrings& lines);
void AppendMemoText(QPlainTextEdit* memo, const QString& block);
// Puts the memo's cursor on its 1-based line, as MemoLines counts them, after `bytes` bytes of
// that line's UTF-8 text, and scrolls it into view.
void PlaceMemoCursor(QPlainTextEdit* memo, int line, std::size_t bytes);
