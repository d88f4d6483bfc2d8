#pragma once
#include <QObject>
#include <QString>

#include <map>

// Counts the windows shown while it lives, by caption, so a test can tell that a window never
// came (a fast statement shows no "Izvajanje") or came only once (one error box).
class TWindowWatch : public QObject {
public:
    TWindowWatch();
    ~TWindowWatch() override;
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    int Shown(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<QString, int> shown_;
};
