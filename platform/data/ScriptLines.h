#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The lines of a script that belong to a client, not to the engine: "GO" between batches (as
// sqlcmd and this program's modification log write them) and, in psql's scripts, backslash
// commands and the data lines of COPY … FROM STDIN. Offsets are bytes of the whole text.

// A line that holds only "GO" (any case) or "GO n", blanks around it, perhaps a "--" comment
// after it: how many times the batch before it runs, and where the next line starts.
struct TGoLine {
    int Runs;
    std::size_t Next;
};
// The word at [begin, end) read as such a line; none where anything else shares its line.
std::optional<TGoLine> GoLine(std::string_view sql, std::size_t begin, std::size_t end);

// Where the text before a client's line, which starts at `begin`, ends: before the blanks and the
// line break ahead of it, so that the engine gets the lines before it as they stand.
std::size_t TextEndBefore(std::string_view sql, std::size_t begin);

// psql's command at the backslash at `begin`: its name, what follows it on the line, and where
// the next line starts.
struct TPsqlCommand {
    std::string_view Name;
    std::string_view Argument;
    std::size_t Next;
};
TPsqlCommand ReadPsqlCommand(std::string_view sql, std::size_t begin);

// The commands of a script as psql would take them: "\restrict KEY" and "\unrestrict KEY", which
// pg_dump writes around a dump, pass, and "\encoding NAME" gives the client encoding it sets (as
// DeclaredEncoding reads it); any other is refused with its line before anything runs.
class TPsqlCommands {
public:
    std::optional<std::string> Take(const TPsqlCommand& command, int line);

private:
    std::optional<std::string> key_;
};

// Whether a statement is COPY … FROM STDIN, from its words in order.
class TCopyWatch {
public:
    void Starts() { *this = {}; }
    void Take(std::string_view word);
    bool FromStdin() const { return fromStdin_; }

private:
    int words_ = 0;
    bool copy_ = false;
    bool from_ = false;
    bool fromStdin_ = false;
};

// Whether a line, its line break left out, is the "\." that ends a COPY's data.
bool EndsCopyData(std::string_view line);

// The data of a COPY … FROM STDIN whose semicolon ends at `end`: from the next line to the line
// "\." (or the end of the text), and where the text goes on after them. Raises where anything
// follows the semicolon on its line, as the data would then start there.
struct TCopyLines {
    std::size_t Begin;
    std::size_t End;
    std::size_t Next;
};
TCopyLines CopyLines(std::string_view sql, std::size_t end, int line);

// The mariadb client's line "DELIMITER x" at the word [begin, end): the statement end from there
// on, and where the next line starts. None where the word does not start its line; raises, with
// the line, where no delimiter follows it.
struct TDelimiterLine {
    std::string_view Delimiter;
    std::size_t Next;
};
std::optional<TDelimiterLine> DelimiterLine(std::string_view sql, std::size_t begin,
                                            std::size_t end, int line);

// Where the line at `begin` is the one mariadb-dump starts its dumps with, which turns on the
// client's sandbox mode (no client commands), the start of the next line.
std::optional<std::size_t> SandboxLine(std::string_view sql, std::size_t begin);

// Raises, with the line, for a command of the mariadb client: "source" starting a line, or a
// backslash command (\. \u \! …) at `begin`. A backslash before N is the server's NULL.
void RefuseMariaDbCommand(std::string_view sql, std::size_t begin, int line);
