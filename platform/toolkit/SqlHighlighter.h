#pragma once
#include "SqlDialect.h"
#include "SqlLexer.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <map>
#include <vector>

// What the highlighter tells apart; all other text keeps the editor's own format.
enum class TSqlHighlight { Keyword, String, QuotedName, Comment, Number, Parameter };

// Colours an SQL editor as the engine reads the text: by the dialect's rules, through the lexer the
// parameter check uses, so what shows as a string is what the check skips. Quoted text and
// comments run on across lines; a line's state stands for what it leaves open. The work for a line
// is linear in its length. Owned by the document it colours; GUI thread.
class TSqlHighlighter : public QSyntaxHighlighter {
public:
    TSqlHighlighter(QTextDocument* document, const TSqlDialect& dialect);
    // Colours the whole text again, when the dialect differs from the one in use.
    void SetDialect(const TSqlDialect& dialect);
    static const QTextCharFormat& Format(TSqlHighlight kind);

protected:
    void highlightBlock(const QString& text) override;

private:
    // A line's state: what it leaves open, numbered in order of first sight; -1 for nothing.
    int StateOf(const TSqlOpen& open);
    const TSqlOpen& OpenOf(int state) const;

    TSqlDialect dialect_;
    std::map<TSqlOpen, int> states_;
    std::vector<const TSqlOpen*> opens_; // keys of states_, by state
};
