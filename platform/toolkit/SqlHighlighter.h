#pragma once
#include "SqlDialect.h"
#include "SqlLexer.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextLayout>

#include <map>
#include <string_view>
#include <vector>

class QPlainTextEdit;
class QTextBlock;

// What the highlighter tells apart; all other text keeps the editor's own format.
enum class TSqlHighlight { Keyword, String, QuotedName, Comment, Number, Parameter };

// Colours an SQL editor as the engine reads the text: by the dialect's rules, through the lexer the
// parameter check uses, so what shows as a string is what the check skips. Quoted text, comments,
// the code of a code comment (/*! … */) and brackets run on across lines: each line starts inside
// what the line before left open.
// Lazy, so a long text loads and takes keys as fast as a plain one: an edit marks its lines and
// those after as unread (a key typed in a line colours that line at once); just before the editor
// paints, the lines are read in order from the first unread one down to the last shown, and only
// the shown ones get their colours. A line's
// user state holds what it leaves open, whether COPY data lines follow it (psql's scripts), and
// whether its colours are current. Owned by its editor;
// GUI thread.
class TSqlHighlighter : public QObject {
public:
    TSqlHighlighter(QPlainTextEdit* editor, const TSqlDialect& dialect);
    // Colours the whole text anew, when the dialect differs from the one in use.
    void SetDialect(const TSqlDialect& dialect);
    static const QTextCharFormat& Format(TSqlHighlight kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed(int position, int added);
    void ReadShownLines();
    // Reads a line from what the line before left open; gives it its colours when shown.
    void Read(QTextBlock& block, bool shown);
    int ReadSql(const QTextBlock& block, std::string_view sql, qsizetype units, bool shown,
                QList<QTextLayout::FormatRange>& ranges);
    static bool CopyDataBefore(const QTextBlock& block);
    // What a line leaves open, numbered in order of first sight; -1 for nothing.
    int Number(const TSqlOpen& open);
    const TSqlOpen& OpenBefore(const QTextBlock& block) const;

    QPlainTextEdit* editor_;
    TSqlDialect dialect_;
    int read_ = 0;           // lines before this one hold their current state
    bool colouring_ = false; // our own format changes are no edits
    std::map<TSqlOpen, int> numbers_;
    std::vector<const TSqlOpen*> opens_; // keys of numbers_, by number
};
