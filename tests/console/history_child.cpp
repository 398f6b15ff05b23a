// A separate program that keeps a long history the way a window does, so
// tests can run several at once over one file.
//
//   history_child PATH LINE...   loads the history at PATH, adds each LINE,
//                                prints "added", waits for a line on
//                                standard input, saves, and prints what the
//                                save returned

#include "console/longhistory.h"

#include <QByteArray>
#include <QString>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void printNow(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    console::LongHistory history(QString::fromLocal8Bit(argv[1]));
    history.load();
    for (int i = 2; i < argc; ++i)
        history.add(QString::fromLocal8Bit(argv[i]));
    printNow("added");
    std::string go;
    std::getline(std::cin, go);
    printNow(QByteArray::number(history.save()));
    return 0;
}
