/*
 * Reads one section of the built executable through readElfSection and checks its contents field
 * by field. initTestCase keeps the section's bytes and splits the string table at their end into a
 * list; the other slots read only these two, and Qt Test skips them if it fails. The first string
 * is the table's key, and after it names and values take turns.
 */
#include "elfsection.h"

#include "version/project.h"

#include <QMap>
#include <QStringList>
#include <QTest>

#include <elf.h>

#include <cstring>

// Reads the version record back from the built executable, byte by byte, as
// another program inspecting the file would.
class TestVersionRecord : public QObject
{
    Q_OBJECT

private:
    static constexpr int SignatureSize = 8;
    // Before this offset lie the signature (bytes 0 to 7), two version fields of 8 bytes each (8
    // to 23), a double word at 24 and two words at 28 and 30.
    static constexpr int StringTableOffset = 32;

    ElfSection section;
    QStringList strings;

    // The offset counts bytes from the start of the section. It must lie in the fixed part, whose
    // presence initTestCase has checked. The bytes are taken in the machine's own order.
    std::uint16_t word(int offset) const
    {
        std::uint16_t value;
        std::memcpy(&value, section.bytes.constData() + offset, sizeof value);
        return value;
    }
    std::uint32_t doubleWord(int offset) const
    {
        std::uint32_t value;
        std::memcpy(&value, section.bytes.constData() + offset, sizeof value);
        return value;
    }
    QMap<QString, QString> stringTable() const
    {
        QMap<QString, QString> table;
        // Index 0 is the key, so the pairs are (1, 2), (3, 4) and so on. The bound leaves out a
        // last name that has no value.
        for (qsizetype i = 1; i + 1 < strings.size(); i += 2)
            table.insert(strings.at(i), strings.at(i + 1));
        return table;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        const auto found = readElfSection(QStringLiteral(QUORVEL_EXECUTABLE), ".quorvel.version", &error);
        QVERIFY2(found.has_value(), qPrintable(error));
        section = *found;
        QVERIFY2(section.bytes.size() > StringTableOffset, "the section is too short for the fixed part");

        // The string table: NUL-terminated UTF-16 strings up to the empty name.
        const auto *units = reinterpret_cast<const char16_t *>(section.bytes.constData() + StringTableOffset);
        // Counted in whole UTF-16 units; an odd byte at the end is dropped.
        const qsizetype count = (section.bytes.size() - StringTableOffset) / 2;
        qsizetype start = 0;
        bool ended = false;
        for (qsizetype i = 0; i < count && !ended; ++i) {
            char16_t unit;
            std::memcpy(&unit, units + i, sizeof unit);
            if (unit != 0)
                continue;
            // The key and n full pairs make 2n + 1 strings, so a name is due when the size is odd.
            // At an even size an empty text is kept, as a value may be empty.
            const QString text = QString::fromUtf16(units + start, i - start);
            // An empty string where a name is due ends the table.
            ended = text.isEmpty() && strings.size() % 2 == 1;
            if (!ended)
                strings.append(text);
            start = i + 1;
        }
        QVERIFY2(ended, "the string table has no end within the section");
    }

    void sectionIsReadOnlyLoadedData()
    {
        QCOMPARE(section.type, std::uint32_t(SHT_PROGBITS));
        QVERIFY(section.flags & SHF_ALLOC);
        QVERIFY(!(section.flags & SHF_WRITE));
        QVERIFY(!(section.flags & SHF_EXECINSTR));
        QVERIFY(section.inReadOnlySegment);
    }

    void signature()
    {
        // The size has to be given because the signature ends in a NUL, at which a plain literal
        // would be cut to 7 bytes.
        QCOMPARE(section.bytes.left(SignatureSize), QByteArray("QRVLVER\0", SignatureSize));
    }

    void fixedPart()
    {
        for (int field = 0; field < 2; ++field) {
            // The two fields start at 8 and 16, and both must hold the same version in four words,
            // the last of them zero.
            const int offset = SignatureSize + field * 8;
            QCOMPARE(word(offset), QUORVEL_VERSION_MAJOR);
            QCOMPARE(word(offset + 2), QUORVEL_VERSION_MINOR);
            QCOMPARE(word(offset + 4), QUORVEL_VERSION_PATCH);
            QCOMPARE(word(offset + 6), 0);
        }
        QCOMPARE(doubleWord(24), 1u); // an application
    }

    void translation()
    {
        QCOMPARE(word(28), 0x0411);
        QCOMPARE(word(30), 0x04B0);
    }

    void stringTableKeyMatchesTranslation()
    {
        QVERIFY(!strings.isEmpty());
        // Each word becomes four hex digits padded with zeros. arg() writes them in lower case,
        // "04b0" for instance, hence toUpper().
        const QString expected = QStringLiteral("%1%2")
                                     .arg(word(28), 4, 16, QLatin1Char('0'))
                                     .arg(word(30), 4, 16, QLatin1Char('0'))
                                     .toUpper();
        QCOMPARE(strings.first(), QStringLiteral("041104B0"));
        QCOMPARE(strings.first(), expected);
    }

    void everyNameHasOneValue()
    {
        QVERIFY2(strings.size() % 2 == 1, "a name without a value");
        // A name that came twice would take only one place in the map: 7 strings must give 3
        // entries.
        QCOMPARE(stringTable().size(), (strings.size() - 1) / 2);
    }

    void designedStrings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("ProductName") << QStringLiteral("ProductName") << QStringLiteral("Quorvel");
        QTest::newRow("FileVersion") << QStringLiteral("FileVersion") << QString::fromUtf16(QUORVEL_RECORD_VERSION);
        QTest::newRow("ProductVersion") << QStringLiteral("ProductVersion") << QString::fromUtf16(QUORVEL_RECORD_VERSION);
    }
    void designedStrings()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const auto table = stringTable();
        // Checked first, since value() gives an empty string for a missing name as well.
        QVERIFY2(table.contains(name), qPrintable(name));
        QCOMPARE(table.value(name), value);
    }
};

QTEST_APPLESS_MAIN(TestVersionRecord)
#include "tst_versionrecord.moc"
