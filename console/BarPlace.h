#pragma once
#include <QString>

class QFontMetrics;
class TDatabase;

// What the button bar says of the connection, in the parts that yield in turn when room is
// short: the host first, then the rest of the place (its port and database); the alias and the
// marks ("PRODUKCIJA", "samo za branje", "transakcija odprta") never do.
struct TBarPlace {
    QString Alias;
    QString Host; // "127.0.0.1" of "127.0.0.1:5432/vedrun"; empty where the place names none
    QString Rest; // ":5432/vedrun", or the whole place where it names no host
    QString Marks;

    QString Whole() const;
    // The whole text where it fits the width, else with the parts elided in turn.
    QString Fitted(const QFontMetrics& metrics, int width) const;
};

// The connected database's; empty parts while it is not connected.
TBarPlace BarPlace(const TDatabase& db);
