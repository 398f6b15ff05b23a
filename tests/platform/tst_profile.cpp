/*
 * Tests the reader and writer of INI-style settings files byte by byte: which line answers a
 * query, what a write changes, and what it must leave alone. The helpers readValue() and
 * writeValue() wrap the C-style calls, and the read rows are also put to ProfileFile, which has to
 * give the same answers. Each test works on m_path in a fresh SharedFolder, where the file does
 * not exist until a test creates it. Several write tests also list the folder, so a leftover
 * helper file makes them fail. The later tests cover permissions, very large files, batches and
 * paths that are not regular files.
 */
#include "platform/profile.h"

#include "otheruser.h"
#include "sharedfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Handed to the reader as its default. No file below contains this text as a value, so getting it
// back means that nothing was found or the file was not read.
const QByteArray kMissing = "<missing>";

// For texts with NUL bytes: a QByteArray made from a plain C string would end at the first one.
QByteArray bytes(const char *text, qsizetype size)
{
    return QByteArray(text, size);
}

// The value as the reader leaves it in a 512-byte buffer told to hold size
// bytes; kMissing when the reader fell back to the default.
QByteArray readValue(const QString &path, const QByteArray &section, const QByteArray &key, qsizetype size = 511)
{
    // Filled with blanks, so a NUL found after the value can only have been put there by the
    // reader.
    QByteArray buffer(512, ' ');
    const qsizetype count = platform::GetPrivateProfileStringA(section.constData(), key.constData(), kMissing.constData(),
                                                               buffer.data(), size, QFile::encodeName(path).constData());
    // A valid count lies between 0 and size - 1, which leaves room for the NUL. With size at most
    // 511, the index also stays inside the buffer.
    if (count < 0 || count >= size || buffer.at(count) != '\0')
        return "<bad count or no NUL>";
    return buffer.first(count);
}

// An empty QByteArray is passed as an empty C string and not as null, so it writes an empty value.
// A value with a NUL inside would be cut there.
bool writeValue(const QString &path, const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    return platform::WritePrivateProfileStringA(section.constData(), key.constData(), value.constData(),
                                                QFile::encodeName(path).constData());
}

// What a path is, without following a link: its type and size.
QString kindOf(const QString &path)
{
    // lstat describes a link itself, so a link replaced by a regular file shows as a change. A
    // regular file of mode 0600 with 14 bytes gives "100600 14".
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1 %2").arg(status.st_mode, 0, 8).arg(qlonglong(status.st_size));
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private:
    std::optional<SharedFolder> m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        // Runs for each data row as well, so rows that need a missing file find none left from the
        // row before.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("quorvel.ini"));
    }
    void cleanup() { m_dir.reset(); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("plain") << QByteArray("[Data]\nXPOS=100\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("100");
        QTest::newRow("section case") << QByteArray("[dAtA]\nXPOS=1\n") << QByteArray("DATA") << QByteArray("XPOS") << QByteArray("1");
        QTest::newRow("key case") << QByteArray("[Data]\nxPoS=1\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("1");
        QTest::newRow("non-ASCII names") << QByteArray("[データ]\nキー=値\n") << QByteArray("データ") << QByteArray("キー") << QByteArray("値");
        QTest::newRow("blanks trimmed") << QByteArray("  [ Data ]  \n \t XPOS \t=  1 2 \t\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("1 2");
        QTest::newRow("first key wins") << QByteArray("[Data]\nXPOS=1\nXPOS=2\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("1");
        // Names match without regard to case, so [data] is the same section again. The search ends
        // with the first one, and the XPOS in the second is not found.
        QTest::newRow("first section wins") << QByteArray("[Data]\nYPOS=1\n[Other]\n[data]\nXPOS=2\n") << QByteArray("Data") << QByteArray("XPOS") << kMissing;
        QTest::newRow("keys belong to their section") << QByteArray("[Data]\nXPOS=1\n[Other]\nXPOS=2\n") << QByteArray("Other") << QByteArray("XPOS") << QByteArray("2");
        QTest::newRow("double quotes kept") << QByteArray("[Data]\nCOMBO0=\"a b\" c\n") << QByteArray("Data") << QByteArray("COMBO0") << QByteArray("\"a b\" c");
        QTest::newRow("single quotes kept") << QByteArray("[Data]\nCOMBO0='x'\n") << QByteArray("Data") << QByteArray("COMBO0") << QByteArray("'x'");
        QTest::newRow("comment is no key") << QByteArray("[Data]\n;XPOS=1\n  ; XPOS=2\nXPOS=3\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("3");
        // A semicolon starts a comment only as the first character of a line after blanks;
        // anywhere else it belongs to the value.
        QTest::newRow("semicolon in value kept") << QByteArray("[Data]\nXPOS=1 ; x\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("1 ; x");
        QTest::newRow("line without equals is no key") << QByteArray("[Data]\nXPOS\nXPOS=3\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("3");
        QTest::newRow("value after first equals") << QByteArray("[Data]\nA=b=c\n") << QByteArray("Data") << QByteArray("A") << QByteArray("b=c");
        // A key that is present but empty answers with nothing, which is not the same as falling
        // back to the default.
        QTest::newRow("empty value") << QByteArray("[Data]\nXPOS=\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray();
        QTest::newRow("key before any section") << QByteArray("XPOS=1\n[Data]\n") << QByteArray("Data") << QByteArray("XPOS") << kMissing;
        // The name runs to the last closing bracket of the line, so it may contain one itself, and
        // the text after it is ignored.
        QTest::newRow("header up to last bracket") << QByteArray("[Da]ta] ; note\nK=v\n") << QByteArray("Da]ta") << QByteArray("K") << QByteArray("v");
        // The broken line opens no section, so K stands before any section and belongs to none.
        QTest::newRow("unclosed bracket is no header") << QByteArray("[Data\nK=v\n") << QByteArray("Data") << QByteArray("K") << kMissing;
        QTest::newRow("CR LF") << QByteArray("[Data]\r\nXPOS=5\r\nYPOS=6\r\n") << QByteArray("Data") << QByteArray("YPOS") << QByteArray("6");
        // A lone CR ends a line just as LF and CR LF do.
        QTest::newRow("CR only") << QByteArray("[Data]\rXPOS=5\rYPOS=6\r") << QByteArray("Data") << QByteArray("YPOS") << QByteArray("6");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Data]\nXPOS=5\n") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("5");
        QTest::newRow("no final line break") << QByteArray("[Data]\nXPOS=5") << QByteArray("Data") << QByteArray("XPOS") << QByteArray("5");
        // The count covers the bytes after the NUL too: 4 for "1", NUL, blank and "2". A caller
        // that measures the buffer with strlen would see only 1.
        QTest::newRow("NUL in value") << bytes("[Data]\nXPOS=1\0 2\n", 17) << QByteArray("Data") << QByteArray("XPOS") << bytes("1\0 2", 4);
        QTest::newRow("NUL before section") << bytes("\0\0\0\n[Data]\nK=v\n", 15) << QByteArray("Data") << QByteArray("K") << QByteArray("v");
        QTest::newRow("invalid UTF-8 value") << QByteArray("[Data]\nK=\xFF\xFE\xC3\n") << QByteArray("Data") << QByteArray("K") << QByteArray("\xFF\xFE\xC3");
        // Decoding both names as UTF-8 would turn each bad byte into the same replacement
        // character, and the first key would answer with "a". Names therefore have to be compared
        // by their bytes.
        QTest::newRow("invalid bytes in names match only themselves") << QByteArray("[Data]\nCOMBO\xB0=a\nCOMBO\xCE=b\n") << QByteArray("Data") << QByteArray("COMBO\xCE") << QByteArray("b");
        // The mark is skipped only at the start of a file. In a name it counts as a character, so
        // this key must not match xpos.
        QTest::newRow("a name with a leading U+FEFF is another name") << QByteArray("[data]\nxpos=1\n") << QByteArray("Data") << QByteArray("\xEF\xBB\xBFXPOS") << kMissing;
        QTest::newRow("missing section") << QByteArray("[Other]\nK=v\n") << QByteArray("Data") << QByteArray("K") << kMissing;
        QTest::newRow("empty file") << QByteArray() << QByteArray("Data") << QByteArray("K") << kMissing;
    }

    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        QVERIFY(writeFile(m_path, file));
        QCOMPARE(readValue(m_path, section, key), expected);
        // The file read once and indexed answers the same.
        const platform::ProfileFile indexed(m_path);
        // A file of zero bytes counts as read, as the last row shows; finding no value in it is a
        // separate matter.
        QVERIFY(indexed.wasRead());
        // value_or turns a missing value into the same marker, so one expected column serves both
        // readers and still keeps missing and empty apart.
        QCOMPARE(indexed.value(section, key).value_or(kMissing), expected);
    }

    void readBinaryGarbage()
    {
        QByteArray garbage;
        // Since 151 is odd, each run of 256 steps produces every byte value once, so the garbage
        // holds NUL, CR, LF and brackets and is the same on each run. Neighbouring bytes differ by
        // 151 modulo 256, so "[Data]" cannot appear in it by chance.
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 151 + 7) % 256);
        // The leading line break ends whatever line the garbage leaves open; the header would
        // otherwise be part of that line.
        QVERIFY(writeFile(m_path, garbage + "\n[Data]\nK=v\n"));
        QCOMPARE(readValue(m_path, "Data", "K"), QByteArray("v"));
    }

    void readMissingFileGivesDefault()
    {
        QCOMPARE(readValue(m_path, "Data", "XPOS"), kMissing);
        // Filled beforehand, so the NUL checked below has to come from the reader. A null default
        // acts as an empty one and gives a count of 0.
        char buffer[8] = "xxxxxxx";
        QCOMPARE(platform::GetPrivateProfileStringA("Data", "XPOS", nullptr, buffer, 7,
                                                    QFile::encodeName(m_path).constData()), qsizetype(0));
        QCOMPARE(buffer[0], '\0');
    }

    void readLimit_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray a509(509, 'a');
        // The size includes the NUL, so 511 leaves 510 bytes for the value.
        QTest::newRow("510 bytes whole") << QByteArray(510, 'x') << qsizetype(511) << QByteArray(510, 'x');
        QTest::newRow("511 bytes cut") << QByteArray(511, 'x') << qsizetype(511) << QByteArray(510, 'x');
        QTest::newRow("2000 bytes cut") << QByteArray(2000, 'x') << qsizetype(511) << QByteArray(510, 'x');
        // 509 + 2 = 511 bytes, one too many. Cutting at 510 would leave half a character, so the
        // whole character goes and 509 bytes remain.
        QTest::newRow("2-byte character across the limit") << a509 + "é" << qsizetype(511) << a509;
        QTest::newRow("3-byte character across the limit") << a509.first(508) + "あ" << qsizetype(511) << a509.first(508);
        // 507 + 3 = 510 fits exactly, so a character that ends at the limit must not be dropped.
        QTest::newRow("3-byte character at the limit") << a509.first(507) + "あ" << qsizetype(511) << a509.first(507) + "あ";
        QTest::newRow("4-byte character across the limit") << a509.first(507) + "😀" << qsizetype(511) << a509.first(507);
        // These bytes never start a character, so stepping back to look for a start would find
        // none. The cut stays at 510 and does not shrink the value to nothing.
        QTest::newRow("invalid continuation bytes cut at the limit") << QByteArray(600, '\x80') << qsizetype(511) << QByteArray(510, '\x80');
        // One byte of room holds only the NUL, and the value comes back empty.
        QTest::newRow("room for the NUL only") << QByteArray("abc") << qsizetype(1) << QByteArray();
    }

    void readLimit()
    {
        QFETCH(QByteArray, value);
        QFETCH(qsizetype, size);
        QFETCH(QByteArray, expected);
        QVERIFY(writeFile(m_path, "[Data]\nK=" + value + "\n"));
        QCOMPARE(readValue(m_path, "Data", "K", size), expected);
    }

    void write_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("new file") << false << QByteArray() << QByteArray("XPOS") << QByteArray("100") << QByteArray("[Data]\nXPOS=100\n");
        QTest::newRow("empty file") << true << QByteArray() << QByteArray("XPOS") << QByteArray("100") << QByteArray("[Data]\nXPOS=100\n");
        QTest::newRow("replace in place") << true << QByteArray("[Data]\nXPOS=1\nYPOS=2\n") << QByteArray("XPOS") << QByteArray("3") << QByteArray("[Data]\nXPOS=3\nYPOS=2\n");
        // What stands up to and including the equals sign is kept, with its spelling and blanks;
        // what follows it on the line is replaced, so the blank after the 1 goes as well.
        QTest::newRow("key spelling kept") << true << QByteArray("[data]\n  xpos = 1 \n") << QByteArray("XPOS") << QByteArray("3") << QByteArray("[data]\n  xpos =3\n");
        QTest::newRow("first of duplicate keys") << true << QByteArray("[Data]\nXPOS=1\nXPOS=2\n") << QByteArray("XPOS") << QByteArray("3") << QByteArray("[Data]\nXPOS=3\nXPOS=2\n");
        // The key exists only in the second [Data], but reading stops at the first. Changing the
        // second would store a value that could not be read back, so the key is added to the
        // first.
        QTest::newRow("first of duplicate sections") << true << QByteArray("[Data]\nA=1\n[Data]\nXPOS=2\n") << QByteArray("XPOS") << QByteArray("3") << QByteArray("[Data]\nA=1\nXPOS=3\n[Data]\nXPOS=2\n");
        // The new key goes after the last line that is not blank, so the blank line still
        // separates the two sections.
        QTest::newRow("appended to its section") << true << QByteArray("[Data]\nXPOS=1\n\n[Other]\nA=b\n") << QByteArray("YPOS") << QByteArray("2") << QByteArray("[Data]\nXPOS=1\nYPOS=2\n\n[Other]\nA=b\n");
        QTest::newRow("appended after the header") << true << QByteArray("[Data]\n") << QByteArray("YPOS") << QByteArray("2") << QByteArray("[Data]\nYPOS=2\n");
        // The last line has no break, so one is added first; the new key would otherwise become
        // part of the value of XPOS.
        QTest::newRow("appended after unterminated line") << true << QByteArray("[Data]\nXPOS=1") << QByteArray("YPOS") << QByteArray("2") << QByteArray("[Data]\nXPOS=1\nYPOS=2\n");
        QTest::newRow("comment stays, key appended") << true << QByteArray("[Data]\n;XPOS=1\n") << QByteArray("XPOS") << QByteArray("3") << QByteArray("[Data]\n;XPOS=1\nXPOS=3\n");
        QTest::newRow("section appended") << true << QByteArray("[Other]\nA=b\n") << QByteArray("XPOS") << QByteArray("1") << QByteArray("[Other]\nA=b\n[Data]\nXPOS=1\n");
        QTest::newRow("section appended after unterminated line") << true << QByteArray("[Other]\nA=b") << QByteArray("XPOS") << QByteArray("1") << QByteArray("[Other]\nA=b\n[Data]\nXPOS=1\n");
        // Added lines end the way the file's lines already do, here and in the CR rows; a new or
        // empty file gets LF.
        QTest::newRow("CR LF kept") << true << QByteArray("[Data]\r\nXPOS=1\r\n") << QByteArray("YPOS") << QByteArray("2") << QByteArray("[Data]\r\nXPOS=1\r\nYPOS=2\r\n");
        QTest::newRow("CR kept") << true << QByteArray("[Data]\rXPOS=1\r") << QByteArray("YPOS") << QByteArray("2") << QByteArray("[Data]\rXPOS=1\rYPOS=2\r");
        QTest::newRow("CR LF kept for new section") << true << QByteArray("[Other]\r\nA=b\r\n") << QByteArray("XPOS") << QByteArray("1") << QByteArray("[Other]\r\nA=b\r\n[Data]\r\nXPOS=1\r\n");
        QTest::newRow("byte-order mark kept") << true << QByteArray("\xEF\xBB\xBF[Data]\nXPOS=1\n") << QByteArray("XPOS") << QByteArray("2") << QByteArray("\xEF\xBB\xBF[Data]\nXPOS=2\n");
        // The mark does not count as an unterminated line, so the header follows it directly and
        // no break is put between.
        QTest::newRow("byte-order mark alone") << true << QByteArray("\xEF\xBB\xBF") << QByteArray("XPOS") << QByteArray("2") << QByteArray("\xEF\xBB\xBF[Data]\nXPOS=2\n");
        QTest::newRow("invalid UTF-8 kept") << true << QByteArray("\xFF\xFE junk\n[Data]\nK=\xC3\n; \x80\x81\nXPOS=1\n") << QByteArray("XPOS") << QByteArray("2") << QByteArray("\xFF\xFE junk\n[Data]\nK=\xC3\n; \x80\x81\nXPOS=2\n");
        QTest::newRow("NUL bytes kept") << true << bytes("[Data]\nA=\0\0\nXPOS=1\n", 19) << QByteArray("XPOS") << QByteArray("2") << bytes("[Data]\nA=\0\0\nXPOS=2\n", 19);
        // Each CR or LF byte becomes one blank, so CR LF leaves two. Written as it is, the value
        // would have added a YPOS line of its own.
        QTest::newRow("line break in value") << true << QByteArray("[Data]\nXPOS=1\n") << QByteArray("XPOS") << QByteArray("5\nYPOS=9\r\nZ") << QByteArray("[Data]\nXPOS=5 YPOS=9  Z\n");
        // The same holds for names: a raw line break here would have opened a section [B].
        QTest::newRow("line break in key") << true << QByteArray("[Data]\n") << QByteArray("A\n[B]") << QByteArray("1") << QByteArray("[Data]\nA [B]=1\n");
        QTest::newRow("empty value") << true << QByteArray("[Data]\nXPOS=1\n") << QByteArray("XPOS") << QByteArray() << QByteArray("[Data]\nXPOS=\n");
        // The file keeps the blanks around a value, while the reader trims them, so they do not
        // come back.
        QTest::newRow("spaces kept in the file") << true << QByteArray("[Data]\n") << QByteArray("COMBO0") << QByteArray("  ls  ") << QByteArray("[Data]\nCOMBO0=  ls  \n");
    }

    void write()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        if (fileExists)
            QVERIFY(writeFile(m_path, before));
        QVERIFY(writeValue(m_path, "Data", key, value));
        QCOMPARE(readFile(m_path), after);
        // Hidden entries are listed too, so a temporary or lock file left by the writer would be
        // noticed.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quorvel.ini")});
    }

    void writeThenReadBack_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("quotes") << QByteArray("\"a b\" c") << QByteArray("\"a b\" c");
        QTest::newRow("surrounding blanks trimmed") << QByteArray("  a b  ") << QByteArray("a b");
        QTest::newRow("equals and semicolon") << QByteArray("x=1;y") << QByteArray("x=1;y");
        QTest::newRow("brackets") << QByteArray("[Data]") << QByteArray("[Data]");
        QTest::newRow("Japanese") << QByteArray("ディレクトリ") << QByteArray("ディレクトリ");
    }

    void writeThenReadBack()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        // The keys written before and after surround the tested value. If it broke out of its
        // line, one of them would be lost or read differently.
        QVERIFY(writeValue(m_path, "Data", "A", "before"));
        QVERIFY(writeValue(m_path, "Data", "K", value));
        QVERIFY(writeValue(m_path, "Data", "Z", "after"));
        QCOMPARE(readValue(m_path, "Data", "K"), expected);
        QCOMPARE(readValue(m_path, "Data", "A"), QByteArray("before"));
        QCOMPARE(readValue(m_path, "Data", "Z"), QByteArray("after"));
    }

    void writeKeepsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0664") << 0664;
    }

    void writeKeepsPermissions()
    {
        QFETCH(int, mode);
        QVERIFY(writeFile(m_path, "[Data]\nXPOS=1\n"));
        // chmod is not subject to the umask, so the file really has the mode of the row, 0664
        // included.
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), mode_t(mode)), 0);
        QVERIFY(writeValue(m_path, "Data", "XPOS", "2"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
        // The mask covers the set-id and sticky bits as well, so a write may not add any of those
        // either.
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(readFile(m_path), QByteArray("[Data]\nXPOS=2\n"));
    }

    void directoryInPlaceOfFile()
    {
        // Creates a folder under the file's name with something in it. The write has to fail and
        // may neither replace the folder nor leave a file beside it.
        QVERIFY(QDir().mkpath(m_path + QStringLiteral("/inside")));
        QCOMPARE(readValue(m_path, "Data", "XPOS"), kMissing);
        QVERIFY(!writeValue(m_path, "Data", "XPOS", "1"));
        QVERIFY(QFileInfo(m_path).isDir());
        QCOMPARE(QDir(m_path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("inside")});
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quorvel.ini")});
    }

    void missingFolder()
    {
        const QString path = m_dir->filePath(QStringLiteral("missing/quorvel.ini"));
        QCOMPARE(readValue(path, "Data", "XPOS"), kMissing);
        // The writer does not create missing parent folders; it reports failure.
        QVERIFY(!writeValue(path, "Data", "XPOS", "1"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // Permission cases run as another user than the file's owner: the write
    // must leave the file, and the folder, exactly as they were.
    void withoutPermission_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("readable");
        QTest::newRow("no write permission") << 0444 << QByteArray("1");
        // This user could write the file but not read it. A write has to carry the other lines
        // over, so without reading them it must fail instead of dropping them.
        QTest::newRow("no read permission") << 0222 << kMissing;
    }

    void withoutPermission()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, readable);
        const QByteArray content = "[Data]\nXPOS=1\n; keep me\n";
        QVERIFY(writeFile(m_path, content));
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), mode_t(mode)), 0);
        // The folder stays writable for the other user, so only the file's own
        // mode can stop the write.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);

        const QString path = m_path;
        // Each return names the step that went wrong: 1 for the read, 2 for replacing a key, 3 for
        // appending one. The numbers come back as the result of the run.
        const int result = runAsOtherUser([&] {
            if (readValue(path, "Data", "XPOS") != readable)
                return 1;
            if (writeValue(path, "Data", "XPOS", "2"))
                return 2;
            if (writeValue(path, "Data", "YPOS", "2"))
                return 3;
            return 0;
        });
        // Checked first, so that a run that never took place is not mistaken for one of the
        // numbered failures.
        QVERIFY2(result != kCannotRunAsOtherUser, "the check could not run as the other user");
        QCOMPARE(result, 0);
        // Mode 0222 would also keep an owner without special rights from reading the file for the
        // comparison below.
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0600), 0);
        QCOMPARE(readFile(m_path), content);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("quorvel.ini")});
    }

    void fiftyMegabytesWithoutLineBreaks()
    {
        // 52,428,800 bytes in a single line, still below the limit that oddFile() tests. The line
        // has no break, so the writer adds one before the new section.
        const QByteArray huge(50 * 1024 * 1024, 'x');
        QVERIFY(writeFile(m_path, huge));
        QCOMPARE(readValue(m_path, "Data", "XPOS"), kMissing);
        QVERIFY(writeValue(m_path, "Data", "XPOS", "1"));
        QCOMPARE(readValue(m_path, "Data", "XPOS"), QByteArray("1"));
        QVERIFY(readFile(m_path) == huge + "\n[Data]\nXPOS=1\n");
    }

    void fiftyMegabyteValue()
    {
        const QByteArray huge(50 * 1024 * 1024, 'x');
        QVERIFY(writeFile(m_path, "[Data]\nXPOS=" + huge));
        // Only the answer is cut to 510 bytes. The write that follows has to keep the long value
        // whole, as the comparison of the full file shows.
        QCOMPARE(readValue(m_path, "Data", "XPOS"), QByteArray(510, 'x'));
        QVERIFY(writeValue(m_path, "Data", "YPOS", "2"));
        QVERIFY(readFile(m_path) == "[Data]\nXPOS=" + huge + "\nYPOS=2\n");
    }

    // A batch of writes gives the bytes the same writes give one by one.
    void batchEqualsOneByOne_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QList<QByteArray>>("writes"); // section, key, value, section, key, value, ...
        const QList<QByteArray> state{"Data", "XPOS", "1", "Data", "YPOS", "2", "Data", "LASTCPATH", "/tmp",
                                      "Data", "COMBO0", "ls", "Data", "COMBO1", "pwd"};
        QTest::newRow("new file") << false << QByteArray() << state;
        QTest::newRow("replacing every key") << true << QByteArray("[Data]\nXPOS=9\nYPOS=9\nCOMBO0=old\n") << state;
        // The file mixes LF and CR LF, so both ways of writing also have to choose the same line
        // ending for the added keys.
        QTest::newRow("other sections and comments kept") << true << QByteArray("; mine\n[Other]\nA=b\n[data]\r\nxpos = 3\r\n") << state;
        QTest::newRow("the same key twice: the last wins") << true << QByteArray("[Data]\n") << QList<QByteArray>{"Data", "K", "1", "Data", "K", "2"};
        // The third write names "b" and has to find the section B that the first write created, so
        // a batch must see the effect of its own earlier entries.
        QTest::newRow("several sections") << true << QByteArray("[A]\n") << QList<QByteArray>{"B", "K", "1", "A", "K", "2", "b", "L", "3"};
        // The first value becomes "a XPOS=1" on one line. XPOS is therefore still missing when the
        // second write comes, and it gets a line of its own.
        QTest::newRow("line breaks in values") << true << QByteArray() << QList<QByteArray>{"Data", "K", "a\nXPOS=1", "Data", "XPOS", "2"};
    }
    void batchEqualsOneByOne()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, before);
        QFETCH(QList<QByteArray>, writes);
        // A second file in the same folder receives the single writes; both start with the same
        // bytes, or both do not exist.
        const QString oneByOne = m_dir->filePath(QStringLiteral("one-by-one.ini"));
        if (fileExists) {
            QVERIFY(writeFile(m_path, before));
            QVERIFY(writeFile(oneByOne, before));
        }
        QList<platform::ProfileString> batch;
        // Three list elements make one write. The bound leaves out an incomplete group at the end,
        // so a row needs a multiple of three.
        for (qsizetype i = 0; i + 2 < writes.size(); i += 3) {
            batch.append({writes[i], writes[i + 1], writes[i + 2]});
            QVERIFY(writeValue(oneByOne, writes[i], writes[i + 1], writes[i + 2]));
        }
        QVERIFY(platform::WritePrivateProfileStrings(batch, QFile::encodeName(m_path).constData()));
        QCOMPARE(readFile(m_path), readFile(oneByOne));
    }

    void newFileIsPrivate()
    {
        // With this umask, a file created in the usual way with 0666 would be 0644 and readable by
        // others, so 0600 has to come from the writer. The old umask is set again before the first
        // check, because a failed one returns at once.
        const mode_t saved = ::umask(022);
        const bool written = writeValue(m_path, "Data", "COMBO0", "secret");
        ::umask(saved);
        QVERIFY(written);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
    }

    // Anything but a regular file reads as missing at once, without waiting
    // for a writer or filling memory, and is never written; so is a regular
    // file too large to be a settings file.
    void oddFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to a FIFO") << QStringLiteral("fifo link");
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/urandom") << QStringLiteral("/dev/urandom");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("sparse file just over 64 MB") << QStringLiteral("large");
        QTest::newRow("sparse file of 1.2 GB") << QStringLiteral("huge");
    }
    void oddFile()
    {
        QFETCH(QString, kind);
        const QByteArray path = QFile::encodeName(m_path);
        // The target of the link row; the other rows leave this name unused.
        const QByteArray fifo = QFile::encodeName(m_dir->filePath(QStringLiteral("fifo")));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        if (kind == QLatin1String("fifo link")) {
            QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
            QVERIFY(QFile::link(QFile::decodeName(fifo), m_path));
        }
        if (kind.startsWith(QLatin1String("/dev/")))
            QVERIFY(QFile::link(kind, m_path));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(m_path));
        if (kind == QLatin1String("large") || kind == QLatin1String("huge")) {
            // The key is really there, so a missing answer can only come from the size.
            QVERIFY(writeFile(m_path, "[Data]\nXPOS=1\n"));
            // The smaller case is one byte over the limit, which pins down where it lies. truncate
            // extends the file with a hole, so even the 1.2 GB take almost no disk space.
            const off_t size = kind == QLatin1String("large") ? platform::kLargestProfileFile + 1 : off_t(1200) * 1024 * 1024;
            QCOMPARE(::truncate(path.constData(), size), 0);
        }
        const QString before = kindOf(m_path);
        // Opening a FIFO without a writer the plain way would wait here forever, and reading
        // /dev/zero to its end would never finish.
        QCOMPARE(readValue(m_path, "Data", "XPOS"), kMissing);
        QVERIFY(!writeValue(m_path, "Data", "XPOS", "2"));
        // Type, mode and size have to be as before, so a refused write has not put a regular file
        // in place of the link or FIFO.
        QCOMPARE(kindOf(m_path), before);
    }

    void nullArgumentsChangeNothing()
    {
        QVERIFY(writeFile(m_path, "[Data]\nXPOS=1\n"));
        const QByteArray path = QFile::encodeName(m_path);
        // Each argument is null in turn, and each call has to fail. The Windows function of this
        // name deletes a section for a null key and a key for a null value; nothing is deleted
        // here.
        QVERIFY(!platform::WritePrivateProfileStringA(nullptr, "XPOS", "2", path.constData()));
        QVERIFY(!platform::WritePrivateProfileStringA("Data", nullptr, "2", path.constData()));
        QVERIFY(!platform::WritePrivateProfileStringA("Data", "XPOS", nullptr, path.constData()));
        QCOMPARE(readFile(m_path), QByteArray("[Data]\nXPOS=1\n"));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
