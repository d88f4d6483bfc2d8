/*
 * Picks the noun's form by the last two digits of the count, so 101 takes One while 11 and 100
 * take Many.
 */
#include "SlovenianCount.h"

#include <QLocale>

QString Counted(long long count, const TNounForms& noun) {
    const char* form = noun.Many;
    switch (count % 100) {
    case 1:
        form = noun.One;
        break;
    case 2:
        form = noun.Two;
        break;
    case 3:
    case 4:
        form = noun.Few;
        break;
    default:
        break;
    }
    return QLocale(QLocale::Slovenian, QLocale::Slovenia).toString(count) + " " +
           QString::fromUtf8(form);
}
