#include "ConsoleFixture.h"
#include "LinesOf.h"
#include "MemoFile.h"
#include "MemoLines.h"
#include "ServerTools.h"
#include "TextFileReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

namespace {
const QString kFileDialog = "Zaženi datoteko";
const QString kPrompt = "Database connection";
const QString kInfo = "Informacija";
const QString kError = "VEDRUN";

// Reads the error box's or the question's text, then presses the button with that caption.
std::function<void(QWidget*)> ReadAndPress(QString& text, const QString& caption) {
    return [&text, caption](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            text = box->text();
        else if (auto* label = window->findChild<QLabel*>("Message"))
            text = label->text();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->text() == caption)
                QTest::mouseClick(button, Qt::LeftButton);
    };
}
} // namespace

class ConsoleRunFile : public Console {
protected:
    // Shift+F9 with the script answering the windows it opens.
    void RunFile(TModalScript& script) {
        // A shortcut fires only in an active window, so activation comes first.
        Activate();
        QTest::keyClick(form.get(), Qt::Key_F9, Qt::ShiftModifier);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    }
};

TEST_F(ConsoleRunFile, AFileRunsFromTheDiskLoggedAndAsOneLineOfTheHistory) {
    std::string file = "create table t(x);\r\ninsert into t values (1), (2);\ninsert into t "
                       "values ('č')";
    file.insert(0, "--" + std::string(100 - file.size() - 3, '-') + "\n"); // 100 bytes
    home.Write("skript.sql", file);
    Type("keep me");
    QString message;
    TModalScript script;
    script.Then(kFileDialog, ChooseFile((home / "skript.sql").string()))
        .Then(kPrompt, Answer("T"))
        .Then(kInfo, ReadAndClose(message));
    RunFile(script);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 3");
    EXPECT_EQ(Scalar("select group_concat(x) from t"), "1,2,č");
    EXPECT_EQ(home.Read("Temp/Modify.Sql"), file + "\r\nGo\r\n\r\n")
        << "the file's bytes as they stand, a break after its last line, then Go";
    EXPECT_EQ(LinesOf(MemoLines(form->MStavki)),
              std::vector<std::string>{"-- Zaženi datoteko: " + (home / "skript.sql").string() +
                                       " (100 bajtov, 3 stavki)"});
    EXPECT_EQ(form->MSql->toPlainText(), "keep me");
}

// "Da" opens the file in the editor with the cursor where the engine put its caret; "Ne" leaves
// the editor as it was.
TEST_F(ConsoleRunFile, AFailureNamesItsPlaceInTheFileAndOffersToOpenItThere) {
    home.Write("napaka.sql", "select 1;\nselect 'čšž' ;;\n select 3 frm x;\n");
    // Column 15 is the x: frm passes as an alias of the 3, and the engine stumbles on the word
    // after it.
    const std::string place = "File " + (home / "napaka.sql").string() + ", line 3, column 15.";
    TModalScript connect;
    connect.Then(kPrompt, Answer("T"));
    // "Da" comes last because the checks after the loop see the editor as the final pass left it.
    for (const QString answer : {"&Ne", "&Da"}) {
        Type("keep me");
        QString error;
        TModalScript script;
        script.Then(kFileDialog, ChooseFile((home / "napaka.sql").string()))
            .Then(kError, ReadAndPress(error, answer));
        RunFile(script);
        EXPECT_TRUE(error.contains(QString::fromStdString(place))) << error.toStdString();
        EXPECT_TRUE(error.endsWith("\n\nOdprem datoteko v urejevalniku na mestu napake?"))
            << error.toStdString();
        EXPECT_TRUE(LinesOf(MemoLines(form->MStavki)).empty()) << "a failure joins no history";
    }
    EXPECT_EQ(form->MSql->toPlainText(), "select 1;\nselect 'čšž' ;;\n select 3 frm x;\n");
    EXPECT_EQ(form->MSql->textCursor().blockNumber() + 1, 3);
    // positionInBlock counts from 0, so column 15 of the message is 14 here.
    EXPECT_EQ(form->MSql->textCursor().positionInBlock(), 14);
}

TEST_F(ConsoleRunFile, ANeverEndingStatementOfAFileIsCancelledWithItsPlaceShown) {
    home.Write("dolgo.sql", "create table t(x);\nWITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                            "SELECT x+1 FROM c) SELECT count(*) FROM c;\n");
    QString activity;
    QString error;
    TModalScript script;
    script.Then(kFileDialog, ChooseFile((home / "dolgo.sql").string()))
        .Then(kPrompt, Answer("T"))
        .Then("Izvajanje", NoteAndCancel(activity))
        .Then(kError, ReadAndPress(error, "&Ne"));
    RunFile(script);
    EXPECT_EQ(activity, "Izvajam stavek 2 od 2 (100 % datoteke)");
    EXPECT_TRUE(error.startsWith("interrupted")) << error.toStdString();
    // The statement ahead of the cancelled one stays carried out.
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where name = 't'"), "1");
}

// Line 3 holds a run of one character more than the editor takes without a place to break: by
// the rules of line breaking, none comes between "(", a quote, letters, a quote, ")" and ";", so
// the run is its letters and those five. "Odpri..." refuses the file, naming the line and the
// run's length, before the editor's text changes; "Da" runs it from the disk instead.
TEST_F(ConsoleRunFile, AFileWithALineTooLongForTheEditorIsOfferedToRunInstead) {
    const std::string start = "insert into t values ('";
    const std::string end = "');";
    const std::size_t letters = MaxMemoUnbrokenCharacters + 1 - 5;
    std::string value;
    for (std::size_t i = 0; i < letters; ++i)
        value += "č";
    home.Write("dolga.sql",
               "create table t(x);\r\ninsert into t values (1);\n" + start + value + end + "\n");
    const std::string refusal = "Vrstica 3 datoteke " + (home / "dolga.sql").string() +
                                " ima 100.001 znak zapored brez mesta za prelom; urejevalnik "
                                "sprejme do 100.000 znakov brez preloma.\n\nZaženem datoteko z "
                                "ukazom \"Zaženi datoteko ...\", ne "
                                "da bi jo odprl v urejevalniku?";
    for (const QString answer : {"&Ne", "&Da"}) {
        Type("keep me");
        QString question;
        QString info;
        TModalScript script;
        script.Then("Odpri sql stavke", ChooseFile((home / "dolga.sql").string()))
            .Then(kError, ReadAndPress(question, answer));
        if (answer == "&Da")
            script.Then(kPrompt, Answer("T")).Then(kInfo, ReadAndClose(info));
        Click(form->Button1, script);
        EXPECT_EQ(question.toStdString(), refusal);
        EXPECT_EQ(form->MSql->toPlainText(), "keep me");
        if (answer == "&Ne")
            EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql")) << "nothing ran";
        else
            EXPECT_EQ(info, "Število spremenjenih vrstic: 2");
    }
    EXPECT_EQ(Scalar("select group_concat(length(x)) from t"), "1," + std::to_string(letters));
}

// A file's run fails on line 1; the file cannot be opened in the editor for its line 2.
TEST_F(ConsoleRunFile, AFailedFileWithALineTooLongForTheEditorIsNotOpened) {
    home.Write("napaka.sql",
               "select 3 frm x;\n--" + std::string(MaxMemoUnbrokenCharacters, '-') + "\n");
    Type("keep me");
    QString failure;
    QString refusal;
    TModalScript script;
    script.Then(kFileDialog, ChooseFile((home / "napaka.sql").string()))
        .Then(kPrompt, Answer("T"))
        .Then(kError, ReadAndPress(failure, "&Da"))
        .Then(kError, ReadAndClose(refusal));
    RunFile(script);
    EXPECT_TRUE(failure.contains("line 1")) << failure.toStdString();
    EXPECT_EQ(refusal.toStdString(), "Vrstica 2 datoteke " + (home / "napaka.sql").string() +
                                         " ima 100.002 znaka zapored brez mesta za prelom; "
                                         "urejevalnik sprejme do 100.000 znakov brez preloma.");
    EXPECT_EQ(form->MSql->toPlainText(), "keep me");
}

// The longest run without a break the editor takes loads, its letters counted, not its bytes.
TEST_F(Console, AFileWithALineAsLongAsTheEditorTakesLoads) {
    std::string line;
    for (std::size_t i = 0; i < MaxMemoUnbrokenCharacters; ++i)
        line += "ž";
    home.Write("polna.sql", "select 1;\n" + line + "\n");
    TModalScript script;
    script.Then("Odpri sql stavke", ChooseFile((home / "polna.sql").string()));
    Click(form->Button1, script);
    EXPECT_EQ(LinesOf(MemoLines(form->MSql)), (std::vector<std::string>{"select 1;", line}));
}

namespace {
// The batch that the last command added to the log.
std::string LastBatch(const std::string& before, const std::string& log) {
    return log.substr(std::min(before.size(), log.size()));
}
} // namespace

// "Odpri..." and "Start" send what "Zaženi datoteko ..." sends of the same file, as the engine's
// shell reads the value. The file's batch in the log holds the text as it ran; the editor's its
// lines ended by CR LF, but for a break inside a value, which stays as it ran.
TEST_F(ConsoleRunFile, OdpriAndStartSendWhatAFileRunSends) {
    const std::string go = "Go\r\n\r\n";
    const std::string start = "drop table if exists t;\ncreate table t(x);\n";
    const std::string startCrLf = "drop table if exists t;\r\ncreate table t(x);\r\n";
    const struct {
        const char* what;
        std::string file;
        std::string hex; // of the value the file holds
        std::string editorBatch;
        std::string fileBatch;
    } files[] = {
        {"CR LF, one inside a value", startCrLf + "insert into t values ('a\r\nb');\r\n",
         "610D0A62", startCrLf + "insert into t values ('a\r\nb');\r\n" + go,
         startCrLf + "insert into t values ('a\r\nb');\r\n" + go},
        {"LF, one inside a value", start + "insert into t values ('a\nb');\n", "610A62",
         startCrLf + "insert into t values ('a\nb');\r\n" + go,
         start + "insert into t values ('a\nb');\n" + go},
        {"Windows-1250", start + "insert into t values ('\x8amarje');\n", "C5A06D61726A65",
         startCrLf + "insert into t values ('Šmarje');\r\n" + go,
         start + "insert into t values ('Šmarje');\n" + go},
    };
    Type("select 1");
    TModalScript connect;
    connect.Then(kPrompt, Answer("T")).Then(kInfo, Answer(""));
    Click(form->BitBtn2, connect);
    const std::filesystem::path database = home / ".config/vedrun/t.sqlite";
    const auto value = [&] {
        return ToolOutput({"sqlite3", database.string(), "select hex(x) from t"}, home / ".");
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        home.Write("f.sql", file.file);
        std::string before = home.Read("Temp/Modify.Sql");
        TModalScript open;
        open.Then("Odpri sql stavke", ChooseFile((home / "f.sql").string()));
        Click(form->Button1, open);
        TModalScript run;
        run.Then(kInfo, Answer(""));
        Click(form->BitBtn2, run);
        EXPECT_EQ(value(), file.hex + "\n");
        EXPECT_EQ(LastBatch(before, home.Read("Temp/Modify.Sql")), file.editorBatch);

        before = home.Read("Temp/Modify.Sql");
        TModalScript runFile;
        runFile.Then(kFileDialog, ChooseFile((home / "f.sql").string())).Then(kInfo, Answer(""));
        RunFile(runFile);
        EXPECT_EQ(value(), file.hex + "\n");
        EXPECT_EQ(LastBatch(before, home.Read("Temp/Modify.Sql")), file.fileBatch);
    }
}

// Where the editor would change a file's bytes, "Odpri..." says so before its text changes, and
// offers the file's run instead.
TEST_F(ConsoleRunFile, OdpriOffersToRunAFileTheEditorWouldChange) {
    const struct {
        std::string file;
        std::string reason;
    } files[] = {
        {"SET client_encoding = 'LATIN2';\ninsert into t values ('\xa9kofja');\n",
         "ima v vrstici 2 bajte, ki niso znaki UTF-8 (binarne podatke ali besedilo v kodiranju, "
         "ki ga določa sama)"},
        {"insert into t values ('a\u2028b');\n",
         "ima v vrstici 1 ločilo vrstic ali odstavkov (U+2028, U+2029), ki bi ga urejevalnik "
         "spremenil v prelom vrstice"},
        {"create table t(x);\ninsert into t values ('a\rb');\n",
         "ima v vrstici 2 konec vrstice, drugačen od prvega (LF, CR LF ali sam CR)"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.reason);
        home.Write("f.sql", file.file);
        Type("keep me");
        QString question;
        TModalScript script;
        script.Then("Odpri sql stavke", ChooseFile((home / "f.sql").string()))
            .Then(kError, ReadAndPress(question, "&Ne"));
        Click(form->Button1, script);
        EXPECT_EQ(question.toStdString(),
                  "Datoteka " + (home / "f.sql").string() + " " + file.reason +
                      ": urejevalnik je ne more odpreti nespremenjene.\n\nZaženem datoteko z "
                      "ukazom \"Zaženi datoteko ...\", ne da bi jo odprl v urejevalniku?");
        EXPECT_EQ(form->MSql->toPlainText(), "keep me");
    }
}

// Where the file's run refuses the text too, "Odpri..." says in its own words that nothing was
// opened and offers no run; a file only too large for the editor is offered to run instead.
TEST_F(ConsoleRunFile, OdpriRefusesAFileNoRunTakesInItsOwnWordsLeavingTheText) {
    const std::string path = (home / "f.sql").string();
    const std::string kept =
        ": urejevalnik je ni odprl, njegovo besedilo je ostalo nespremenjeno. ";
    const std::string saveAs = "Shranite jo kot UTF-8 ali na njenem začetku določite kodiranje "
                               "(SET client_encoding, SET NAMES).";
    const struct {
        const char* what;
        std::string file;
        std::uintmax_t size; // the file made this long, sparse, where not 0
        std::string message;
    } files[] = {
        {"UTF-8 letters and a byte that is not UTF-8",
         "create table t(x);\ninsert into t values ('č', '\xE8');\n", 0,
         "Datoteka " + path +
             " ima znake UTF-8 in tudi bajte, ki niso UTF-8 (prvi tak bajt je v vrstici 2, "
             "stolpec 29), zato njenega kodiranja ni mogoče ugotoviti" +
             kept + saveAs},
        {"a declared SJIS", "SET client_encoding = 'SJIS';\nselect 1;\n", 0,
         "Datoteka " + path +
             " določa kodiranje odjemalca sjis, v katerega znakih se lahko skriva bajt "
             "narekovaja ali poševnice nazaj, zato je VEDRUN ne more razrezati na stavke" +
             kept + "Zaženite jo s psql -f ali jo shranite kot UTF-8."},
        {"larger than the editor takes", "select 1;\n", MaxTextFileBytes + 1,
         "Datoteka " + path +
             " je za urejevalnik prevelika (ima več kot 256 MB).\n\nZaženem datoteko z ukazom "
             "\"Zaženi datoteko ...\", ne da bi jo odprl v urejevalniku?"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        home.Write("f.sql", file.file);
        if (file.size > 0)
            std::filesystem::resize_file(home / "f.sql", file.size);
        Type("keep me");
        QString message;
        TModalScript script;
        script.Then("Odpri sql stavke", ChooseFile(path))
            .Then(kError, file.size > 0 ? ReadAndPress(message, "&Ne") : ReadAndClose(message));
        Click(form->Button1, script);
        EXPECT_EQ(message.toStdString(), file.message);
        EXPECT_EQ(form->MSql->toPlainText(), "keep me");
    }
    EXPECT_FALSE(std::filesystem::exists(home / "Temp/Modify.Sql")) << "nothing ran";
}

// The CR LF of a loaded file stays with its text, edited or not; a text that replaces the whole
// of it, after clearing or typed over it, has the breaks it was typed with. A line break inside
// a value shows which: sqlite3 reads the value "Start" stored.
TEST_F(ConsoleRunFile, TheCrLfOfALoadedFileFollowsItsTextNotTheEditor) {
    home.Write("crlf.sql", "drop table if exists t;\r\ncreate table t(x);\r\n"
                           "insert into t values ('a\r\nb');\r\n");
    const QString typed = "drop table if exists t;\ncreate table t(x);\n"
                          "insert into t values ('a\nb');";
    const struct {
        const char* what;
        std::function<void()> edit;
        std::string hex;
    } cases[] = {
        // First, so that the run's connect (the editor colouring by its engine) comes after the
        // loading.
        {"a line added to the loaded text",
         [&] {
             QTest::keyClick(form->MSql, Qt::Key_End, Qt::ControlModifier);
             KeyClicks(form->MSql, "select 1;");
         },
         "610D0A62"},
        {"cleared, then typed anew", [&] { Type(typed); }, "610A62"},
        {"typed over the whole of it",
         [&] {
             form->MSql->selectAll();
             KeyClicks(form->MSql, typed);
         },
         "610A62"},
    };
    const std::filesystem::path database = home / ".config/vedrun/t.sqlite";
    bool connected = false;
    for (const auto& example : cases) {
        SCOPED_TRACE(example.what);
        TModalScript open;
        open.Then("Odpri sql stavke", ChooseFile((home / "crlf.sql").string()));
        Click(form->Button1, open);
        form->MSql->setFocus();
        example.edit();
        TModalScript run;
        if (!std::exchange(connected, true))
            run.Then(kPrompt, Answer("T"));
        run.Then(kInfo, Answer(""));
        Click(form->BitBtn2, run);
        EXPECT_EQ(ToolOutput({"sqlite3", database.string(), "select hex(x) from t"}, home / "."),
                  example.hex + "\n");
    }
}
