// Writes the program's icons for installation, drawn by the code that draws the window icon:
// vedrun.svg and vedrun-SIZE.png for every size given. Usage: vedrun_write_icons DIR SIZE...
#include "Exception.h"
#include "Pictures.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <iostream>

namespace {
void WriteSvg(const QString& path) {
    const QByteArray svg = LightningBoltSvg();
    QFile file(path);
    // A short write counts as a failure, and the flush is checked too because QFile buffers: a
    // full disk may show only when the buffer goes out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg) != svg.size() ||
        !file.flush())
        throw Exception("Cannot write " + path.toStdString() + ": " +
                        file.errorString().toStdString());
}

void WritePng(const QString& path, int size) {
    if (!LightningBolt(size).save(path, "PNG"))
        throw Exception("Cannot write " + path.toStdString());
}

int IconSize(const char* argument) {
    bool ok = false;
    const int size = QByteArray(argument).toInt(&ok);
    // Both "32px", which toInt refuses, and "0", which it accepts, end here.
    if (!ok || size <= 0)
        throw Exception(std::string("Not an icon size: ") + argument);
    return size;
}
} // namespace

int main(int argc, char** argv) {
    try {
        // The folder alone is enough: without sizes only the SVG is written.
        if (argc < 2)
            throw Exception("Usage: vedrun_write_icons DIR SIZE...");
        const QString dir = QString::fromLocal8Bit(argv[1]);
        WriteSvg(dir + "/vedrun.svg");
        // Sizes are checked one at a time as the loop reaches them, so a bad third size leaves the
        // SVG and the first two PNGs written.
        for (int i = 2; i < argc; ++i) {
            const int size = IconSize(argv[i]);
            WritePng(dir + QString("/vedrun-%1.png").arg(size), size);
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "vedrun_write_icons: " << error.what() << '\n';
        return 1;
    }
}
