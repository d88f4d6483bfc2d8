#include "SqlScan.h"

#include "CompoundBody.h"
#include "DatabaseError.h"
#include "ScriptCuts.h"
#include "ScriptLines.h"
#include "SqlKeywords.h"
#include "SqlLexer.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {
bool IsContent(TSqlTokenKind kind) {
    return kind != TSqlTokenKind::Blank && kind != TSqlTokenKind::Comment &&
           kind != TSqlTokenKind::Semicolon;
}

// Where a text's statements start and end, token by token: a semicolon outside parentheses (a
// rule's action list) and outside a compound body ends one, the next content token starts the
// next.
class TStatementCuts {
public:
    enum class TCut { None, Starts, Ends, EndsNothing };

    explicit TStatementCuts(const TSqlDialect& dialect) : body_(dialect) {}

    TCut Take(const TSqlToken& token, std::string_view sql) {
        const std::string_view text = sql.substr(token.Begin, token.End - token.Begin);
        if (token.Kind == TSqlTokenKind::Semicolon && depth_ == 0 && !body_.Open()) {
            body_.StatementEnds();
            return std::exchange(content_, false) ? TCut::Ends : TCut::EndsNothing;
        }
        if (token.Kind == TSqlTokenKind::Semicolon)
            body_.TakeSemicolon();
        if (!IsContent(token.Kind))
            return TCut::None;
        depth_ += text == "(" ? 1 : (text == ")" && depth_ > 0 ? -1 : 0);
        body_.Take(token, text);
        return std::exchange(content_, true) ? TCut::None : TCut::Starts;
    }
    // Whether a statement has started and not yet ended.
    bool InStatement() const { return content_; }

private:
    int depth_ = 0;
    bool content_ = false;
    TCompoundBody body_;
};

// One pass over a text: its statements, its parameter markers, and the parts that lines of a
// client's cut it into.
class TScriptScan {
public:
    TScriptScan(std::string_view sql, const TSqlDialect& dialect, TScanCarry& carry, bool last)
        : sql_(sql), dialect_(dialect), lexer_(sql, dialect),
          script_(sql, carry.Line, carry.Statements), commands_(carry.Commands), carry_(carry),
          last_(last), delimiterText_(carry.Delimiter), delimiter_(delimiterText_),
          partContinues_(carry.InBatch), settled_{0, carry.Statements, carry.Line, carry.InBatch} {
        cuts_.emplace(dialect);
        if (!carry.InBatch)
            partSettled_ = settled_;
    }

    TWindowScan Run() {
        for (TSqlToken token; !stopped_ && lexer_.Next(token);) {
            SettleAtLineStart(token);
            if (TakeClientLine(token))
                continue;
            if (delimiter_.empty())
                Take(token);
            else
                TakeDelimited(token);
        }
        if (last_ && !stopped_) {
            CloseDelimited();
            Settle(sql_.size());
        } else if (settled_.InBatch && partSettled_ && settled_.Pos - partSettled_->Pos < kHeldPart)
            settled_ = *partSettled_;
        scan_.Statements = settled_.Statements;
        scan_.Parts = script_.FinishAt(settled_.Pos, settled_.Statements);
        HandOn();
        return {std::move(scan_), settled_.Pos, copyOpen_};
    }

private:
    void Take(const TSqlToken& token) {
        const std::string_view text = sql_.substr(token.Begin, token.End - token.Begin);
        const TStatementCuts::TCut cut = cuts_->Take(token, sql_);
        if (cut == TStatementCuts::TCut::Starts) {
            script_.StatementStarts(token.Begin);
            copy_.Starts();
        } else if (cut != TStatementCuts::TCut::None) {
            script_.StatementEnds(token.End, cut == TStatementCuts::TCut::Ends);
        }
        if (token.Kind == TSqlTokenKind::Word && dialect_.PsqlScripts)
            copy_.Take(text);
        if (cut == TStatementCuts::TCut::Ends && copy_.FromStdin())
            TakeCopyData(token.End);
        else if (!last_ &&
                 (cut == TStatementCuts::TCut::Ends || cut == TStatementCuts::TCut::EndsNothing))
            statementEnd_ = token.End; // a text scanned whole ends in one window: no cut to find
        TakeParameter(token, text);
    }

    // Between DELIMITER lines a statement runs up to the delimiter, whole, semicolons and all.
    void TakeDelimited(const TSqlToken& token) {
        const std::string_view text = sql_.substr(token.Begin, token.End - token.Begin);
        const bool quoted = token.Kind == TSqlTokenKind::String ||
                            token.Kind == TSqlTokenKind::QuotedName ||
                            token.Kind == TSqlTokenKind::Comment;
        if (!quoted && sql_.substr(token.Begin, delimiter_.size()) == delimiter_) {
            Cut(token.Begin, token.Begin + delimiter_.size(), 1);
            delimitedStarted_ = false;
            return;
        }
        // Read as the statements it holds would be: from where the first starts (semicolons
        // before it end nothing) to where the last ends, closed or not.
        const TStatementCuts::TCut cut = cuts_->Take(token, sql_);
        if (cut == TStatementCuts::TCut::Starts && !std::exchange(delimitedStarted_, true))
            script_.StatementStarts(token.Begin);
        else if (cut == TStatementCuts::TCut::Starts)
            delimitedClose_.reset();
        else if (cut == TStatementCuts::TCut::Ends)
            delimitedClose_ = token.End;
        else if (cut == TStatementCuts::TCut::EndsNothing && !delimitedStarted_)
            script_.StatementEnds(token.End, false);
        TakeParameter(token, text);
    }

    void CloseDelimited() {
        if (delimitedClose_ && delimitedStarted_)
            script_.StatementEnds(*delimitedClose_, true);
        delimitedClose_.reset();
    }

    void TakeParameter(const TSqlToken& token, std::string_view text) {
        if (token.Kind != TSqlTokenKind::Parameter)
            return;
        const std::size_t skip = text.front() == ':' ? 1 : 0;
        scan_.Params.emplace_back(text.size() == skip ? "?" : text.substr(skip));
    }

    // A line "GO", or a client's command; the scan goes on after its line. A window's scan stops
    // at its last line while that line is unfinished, so that it reads no line in part.
    bool TakeClientLine(const TSqlToken& token) {
        if (token.Begin >= lastLineStart_)
            return stopped_ = true;
        if (token.Kind == TSqlTokenKind::Word && token.End - token.Begin == 2) {
            const std::optional<TGoLine> go = GoLine(sql_, token.Begin, token.End);
            if (go && go->Runs != 1 && partContinues_)
                RefuseRepeatOfLongBatch(*go, token.Begin);
            if (go)
                Cut(TextEndBefore(sql_, token.Begin), go->Next, go->Runs);
            return go.has_value();
        }
        if (dialect_.MariaDbScripts)
            return TakeMariaDbLine(token);
        if (token.Kind != TSqlTokenKind::Other || sql_[token.Begin] != '\\' ||
            !dialect_.PsqlScripts)
            return false;
        const TPsqlCommand command = ReadPsqlCommand(sql_, token.Begin);
        const std::optional<std::string> encoding =
            commands_.Take(command, script_.LineAt(token.Begin));
        Cut(TextEndBefore(sql_, token.Begin), command.Next, 1);
        if (encoding)
            script_.SetsEncoding(token.Begin, *encoding);
        return true;
    }

    // DELIMITER and the sandbox line; the client's other commands are refused.
    bool TakeMariaDbLine(const TSqlToken& token) {
        const std::size_t size = token.End - token.Begin;
        if (token.Kind == TSqlTokenKind::Word && size == 9) {
            const std::optional<TDelimiterLine> line =
                DelimiterLine(sql_, token.Begin, token.End, script_.LineAt(token.Begin));
            if (line) {
                Cut(TextEndBefore(sql_, token.Begin), line->Next, 1);
                delimiter_ = line->Delimiter == ";" ? std::string_view() : line->Delimiter;
                delimitedStarted_ = false;
            }
            return line.has_value();
        }
        if (token.Kind == TSqlTokenKind::CodeMark) {
            const std::optional<std::size_t> next = SandboxLine(sql_, token.Begin);
            if (next)
                Cut(TextEndBefore(sql_, token.Begin), *next, 1);
            return next.has_value();
        }
        if ((token.Kind == TSqlTokenKind::Word && size == 6 && !cuts_->InStatement() &&
             delimiter_.empty()) ||
            (token.Kind == TSqlTokenKind::Other && sql_[token.Begin] == '\\'))
            RefuseMariaDbCommand(sql_, token.Begin, script_.LineAt(token.Begin));
        return false;
    }

    // In a window, the data go on past it where its whole lines hold no "\." line: those lines
    // end the window.
    void TakeCopyData(std::size_t end) {
        const std::string_view whole = sql_.substr(0, std::min(lastLineStart_, sql_.size()));
        const TCopyLines lines = CopyLines(whole, end, script_.LineAt(end));
        copyOpen_ = !last_ && lines.End == whole.size();
        const TCopyRows rows{lines.Begin, lines.End, script_.LineAt(lines.Begin)};
        Cut(end, copyOpen_ ? rows.End : lines.Next, 1, rows);
        stopped_ = copyOpen_;
    }

    // Every cut ends the statement in hand, between DELIMITER lines too.
    void Cut(std::size_t end, std::size_t next, int runs, std::optional<TCopyRows> copy = {}) {
        CloseDelimited();
        delimitedStarted_ = false;
        script_.Cut(end, next, runs, copy);
        partContinues_ = false;
        statementEnd_.reset();
        cuts_.emplace(dialect_);
        lexer_.MoveTo(next);
        Settle(next);
    }

    // A window ends where a line starts, so that the next one reads its lines whole: a
    // statement's end settles the scan at the line after it, unless another statement starts on
    // its line first.
    void SettleAtLineStart(const TSqlToken& token) {
        if (!statementEnd_)
            return;
        const std::string_view text = sql_.substr(token.Begin, token.End - token.Begin);
        const std::size_t lineFeed = text.rfind('\n');
        if (token.Kind == TSqlTokenKind::Blank && lineFeed != std::string_view::npos) {
            Settle(token.Begin + lineFeed + 1, true);
            statementEnd_.reset();
        } else if (IsContent(token.Kind) || token.Kind == TSqlTokenKind::Semicolon) {
            statementEnd_.reset();
        }
    }

    // Everything before pos is whole: a window may end there. Inside a batch when a statement
    // ended there but no line cut the part.
    void Settle(std::size_t pos, bool inBatch = false) {
        settled_ = {pos, script_.Statements(), script_.LineAt(pos), inBatch};
        if (!inBatch)
            partSettled_ = settled_;
    }

    // What the next window starts with. Only a client's line changes the delimiter or psql's
    // commands, and it settles the scan: they stand as they stood where the window settled.
    void HandOn() {
        carry_.Line = settled_.Line;
        carry_.Statements = settled_.Statements;
        carry_.Delimiter = std::string(delimiter_);
        carry_.Commands = commands_;
        carry_.InBatch = settled_.InBatch;
    }

    [[noreturn]] void RefuseRepeatOfLongBatch(const TGoLine& go, std::size_t begin) {
        const int line = script_.LineAt(begin);
        throw EDatabaseError("Line " + std::to_string(line) + " runs the batch before it " +
                             std::to_string(go.Runs) +
                             " times, but the batch is too long to be held while a file runs; "
                             "none of the file was run. Split the batch, or open the file in "
                             "the editor and run it from there")
            .OnLine(line)
            .OfKind(TFailureKind::Refused);
    }

    std::string_view sql_;
    const TSqlDialect& dialect_;
    TSqlLexer lexer_;
    TScriptCuts script_;
    std::optional<TStatementCuts> cuts_;
    TCopyWatch copy_;
    TPsqlCommands commands_;
    TScanCarry& carry_;
    bool last_;
    std::size_t lastLineStart_ =
        last_ ? std::string_view::npos
              : (sql_.rfind('\n') == std::string_view::npos ? 0 : sql_.rfind('\n') + 1);
    std::string delimiterText_;  // the delimiter the window starts with
    std::string_view delimiter_; // empty while statements end at semicolons
    bool delimitedStarted_ = false;
    std::optional<std::size_t> delimitedClose_; // the semicolon last in the statement in hand
    bool partContinues_;                        // the part in hand started in a window before
    bool stopped_ = false;
    bool copyOpen_ = false;
    // Where a window may end, and where its last whole part ends: a part shorter than kHeldPart
    // is not cut by a window's end, so that "GO n" can repeat it.
    struct TSettled {
        std::size_t Pos;
        int Statements;
        int Line;
        bool InBatch;
    };
    static constexpr std::size_t kHeldPart = std::size_t{1} << 20;
    TSettled settled_;
    std::optional<TSettled> partSettled_;
    std::optional<std::size_t> statementEnd_; // a statement ended there, its line not yet
    TSqlScan scan_;
};
} // namespace

const TSqlDialect& SqliteDialect() {
    static const TSqlDialect dialect{
        .CompoundBodies = true, .BracketNames = true, .BacktickNames = true};
    return dialect;
}

const TSqlDialect& PostgresDialect() {
    static const TSqlDialect dialect{.EscapeStrings = true,
                                     .DollarQuotes = true,
                                     .NestedComments = true,
                                     .CompoundBodies = true,
                                     .ArraySlices = true,
                                     .PsqlScripts = true};
    return dialect;
}

TSqlScan ScanSql(std::string_view sql, const TSqlDialect& dialect) {
    TScanCarry carry;
    return ScanWindow(sql, dialect, carry, true).Scan;
}

TWindowScan ScanWindow(std::string_view window, const TSqlDialect& dialect, TScanCarry& carry,
                       bool last) {
    return TScriptScan(window, dialect, carry, last).Run();
}

std::size_t StatementStart(std::string_view sql, std::size_t pos, const TSqlDialect& dialect) {
    pos = std::min(pos, sql.size());
    TSqlLexer lexer(sql.substr(pos), dialect);
    for (TSqlToken token; lexer.Next(token);)
        if (IsContent(token.Kind))
            return pos + token.Begin;
    return std::string_view::npos;
}

bool HasStatementFrom(std::string_view sql, std::size_t pos, const TSqlDialect& dialect) {
    return StatementStart(sql, pos, dialect) != std::string_view::npos;
}

std::vector<TSqlStatement> SplitStatements(std::string_view sql, const TSqlDialect& dialect) {
    using TCut = TStatementCuts::TCut;
    std::vector<TSqlStatement> statements;
    std::size_t start = 0;
    int startLine = 1;
    int line = 1;
    TStatementCuts cuts(dialect);
    TSqlLexer lexer(sql, dialect);
    for (TSqlToken token; lexer.Next(token);) {
        switch (cuts.Take(token, sql)) {
        case TCut::Starts:
            statements.push_back({start, sql.size(), line, false, startLine});
            break;
        case TCut::Ends:
            statements.back().End = token.End;
            statements.back().Closed = true;
            start = token.End;
            startLine = line;
            break;
        case TCut::EndsNothing:
            start = token.End;
            startLine = line;
            break;
        case TCut::None:
            break;
        }
        line += static_cast<int>(std::count(sql.begin() + static_cast<std::ptrdiff_t>(token.Begin),
                                            sql.begin() + static_cast<std::ptrdiff_t>(token.End),
                                            '\n'));
    }
    return statements;
}
