/*
 * Gives a fuzz target one settings-file path per process, with whole-file binary writing and
 * reading; a folder that cannot be made or a file that cannot be opened aborts the run.
 */
#include "scratchfile.h"

#include <cstdio>
#include <cstdlib>

QByteArray scratchFilePath()
{
    static const QByteArray path = [] {
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp fills in the six X's in place, so the template needs this writable buffer; an
        // unset or empty TMPDIR falls back to /tmp.
        QByteArray folder = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/quorvel-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        return folder + "/quorvel.ini";
    }();
    return path;
}

void writeScratchFile(const QByteArray &path, const QByteArray &content)
{
    std::FILE *file = std::fopen(path.constData(), "wb");
    if (!file || std::fwrite(content.constData(), 1, size_t(content.size()), file) != size_t(content.size()))
        std::abort();
    std::fclose(file);
}

QByteArray readScratchFile(const QByteArray &path)
{
    QByteArray content;
    std::FILE *file = std::fopen(path.constData(), "rb");
    if (!file)
        std::abort();
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        content.append(chunk, qsizetype(n));
    std::fclose(file);
    return content;
}
