#pragma once
#include <QTextDocument>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TButton;

// A small find bar for memos: finds its text in whichever memo had the focus last, forward or
// backward, wrapping round at the ends, ignoring case unless told otherwise. Hidden until opened;
// Ctrl+F opens it, F3 and Shift+F3 find again, anywhere in the window; Esc closes it and gives
// the focus back to the memo. A child of that window; GUI thread.
class TFindBar : public QWidget {
public:
    TFindBar(QWidget* window, std::vector<QPlainTextEdit*> memos);
    ~TFindBar() override;

    QLabel* Caption;
    QLineEdit* FindText;
    TButton* FindNext;
    TButton* FindPrevious;
    QCheckBox* MatchCase;
    QLabel* NotFound;

    // Shows the bar with the focus in its text, all of it selected.
    void Open();
    void Close();
    // Finds the next (or previous) match and selects it in the memo; opens the bar while it has
    // nothing to find.
    void Find(QTextDocument::FindFlags direction);
    QPlainTextEdit* Target() const { return target_; }

private:
    void AddKey(QWidget* window, const QKeySequence& key, QTextDocument::FindFlags direction);
    void FollowFocus(QWidget* now);

    std::vector<QPlainTextEdit*> memos_;
    QPlainTextEdit* target_;
    QMetaObject::Connection followFocus_;
};
