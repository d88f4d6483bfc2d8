#pragma once
#include <QTextEdit>

#include <string>

// A message as a read-only text a user can select: the lines of SQL it quotes ("LINE 2: ...")
// with the caret line under each in a fixed-width font, each on one unwrapped line so the caret
// stands under its character, and the rest wrapped at the view's width. Its size hint holds the
// whole message, the rest at most at a readable width; smaller, it scrolls.
class TMessageView : public QTextEdit {
public:
    TMessageView(const std::string& message, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
