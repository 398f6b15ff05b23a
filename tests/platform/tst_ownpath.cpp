/*
 * Checks which hazards are reported for a path as a whole and for a file alone, using real files,
 * links and owners. Each data row lists short text entries that make turns into a tree inside a
 * fresh shared folder, in the order given. The path is then examined, and compareHazard holds the
 * result against the expected kind and component. Rows that hand an entry to the other user need
 * the privilege to change owners.
 */
#include "otheruser.h"
#include "sharedfolder.h"
#include "testfiles.h"

#include "platform/ownpath.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>
#include <unistd.h>

// Who may change what a path names: each component that exists must be the
// user's or root's, and closed to other users unless it is a sticky folder.
class TestOwnPath : public QObject
{
    Q_OBJECT

    std::optional<SharedFolder> m_dir;

    // Words are taken by position, so a path or link target cannot contain a space. "folder a 755
    // theirs" creates a, sets its mode to 0755 and then gives it to kOtherUser and kOtherGroup.
    // Returns false as soon as a step fails, and the caller then stops the row.
    bool make(const QString &entry)
    {
        // "folder PATH MODE", "file PATH MODE" or "link PATH TARGET", then
        // "theirs" (the other user owns it) or "group" (the other user's
        // group has it)
        const QStringList words = entry.split(QLatin1Char(' '));
        const QString path = m_dir->filePath(words.at(1));
        // The owner word is optional: value() gives an empty string when it is missing, where at()
        // would assert.
        const QString owner = words.value(3);
        const QByteArray name = QFile::encodeName(path);
        bool made = false;
        // The mode is read as octal and set after creation, so the umask has no say in it. For
        // "a/b" only the last folder gets the mode; a parent made on the way keeps its default
        // one.
        if (words.at(0) == QLatin1String("folder"))
            made = QDir().mkpath(path) && testfiles::setMode(path, mode_t(words.at(2).toInt(nullptr, 8)));
        else if (words.at(0) == QLatin1String("file"))
            made = testfiles::writeFile(path, "x") && testfiles::setMode(path, mode_t(words.at(2).toInt(nullptr, 8)));
        else
            made = ::symlink(QFile::encodeName(words.at(2)).constData(), name.constData()) == 0;
        // lchown changes the link itself. With chown, "link l a theirs" would give away the folder
        // a and leave the link the user's.
        if (owner == QLatin1String("theirs"))
            return made && ::lchown(name.constData(), kOtherUser, kOtherGroup) == 0;
        // An owner of -1 leaves the owner as it is, so the group is the only thing that differs
        // from the user's own entries.
        if (owner == QLatin1String("group"))
            return made && ::lchown(name.constData(), uid_t(-1), kOtherGroup) == 0;
        return made;
    }

    // kind -1: no hazard; an empty component: any.
    void compareHazard(const std::optional<platform::PathHazard> &hazard, int kind, const QString &component)
    {
        // The expected component is given relative to the shared folder and joined to it before
        // comparing. A failed check returns from this helper only, so callers must do nothing
        // after it that relies on its success.
        if (kind < 0) {
            QVERIFY2(!hazard, hazard ? qPrintable(hazard->component) : "");
            return;
        }
        // Ends the check when there is no hazard, before the lines below dereference it.
        QVERIFY(hazard);
        QCOMPARE(int(hazard->kind), kind);
        if (!component.isEmpty())
            QCOMPARE(hazard->component, m_dir->filePath(component));
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls init and cleanup around each data row, so owners, modes and links from one
        // row cannot affect the next.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void hazardOnPath_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("path");
        // The kind is held as an int so that -1 can stand beside the enum's values.
        QTest::addColumn<int>("kind"); // -1: none
        QTest::addColumn<QString>("component");
        const int none = -1;
        QTest::newRow("own folders") << QStringList{QStringLiteral("folder a/b 700")} << QStringLiteral("a/b/f") << none << QString();
        QTest::newRow("missing components are the user's") << QStringList() << QStringLiteral("a/b/c/f") << none << QString();
        // Mode 755 lets nobody but the owner write, so ownership alone must be enough to report
        // the folder.
        QTest::newRow("another user's folder") << QStringList{QStringLiteral("folder a 755 theirs")} << QStringLiteral("a/f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("a");
        QTest::newRow("another user's file") << QStringList{QStringLiteral("folder a 700"), QStringLiteral("file a/f 600 theirs")} << QStringLiteral("a/f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("a/f");
        QTest::newRow("a folder open to all") << QStringList{QStringLiteral("folder a 777")} << QStringLiteral("a/f") << int(platform::PathHazard::OpenToOthers) << QStringLiteral("a");
        // The sticky bit keeps other users from renaming or deleting entries they do not own, so
        // this passes where plain 777 does not.
        QTest::newRow("a sticky folder open to all") << QStringList{QStringLiteral("folder a 1777")} << QStringLiteral("a/f") << none << QString();
        QTest::newRow("a folder open to another group") << QStringList{QStringLiteral("folder a 775 group")} << QStringLiteral("a/f") << int(platform::PathHazard::OpenToOthers) << QStringLiteral("a");
        // The mode is the same 775 as in the row above; only the group differs, so group write
        // access alone is no hazard.
        QTest::newRow("a folder open to the user's own group") << QStringList{QStringLiteral("folder a 775")} << QStringLiteral("a/f") << none << QString();
        QTest::newRow("a file open to all") << QStringList{QStringLiteral("file f 666")} << QStringLiteral("f") << int(platform::PathHazard::OpenToOthers) << QStringLiteral("f");
        // The target is the user's own folder, so the hazard can come only from who owns the link.
        QTest::newRow("another user's link") << QStringList{QStringLiteral("folder a 700"), QStringLiteral("link l a theirs")} << QStringLiteral("l/f") << int(platform::PathHazard::PlantedLink) << QStringLiteral("l");
        QTest::newRow("own link to own folder") << QStringList{QStringLiteral("folder a 700"), QStringLiteral("link l a")} << QStringLiteral("l/f") << none << QString();
        // The component named is the folder the link leads to, not the link.
        QTest::newRow("own link to another user's folder") << QStringList{QStringLiteral("folder a 755 theirs"), QStringLiteral("link l a")} << QStringLiteral("l/f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("a");
        // The target is relative to the folder holding the link: from a/b, "../../c" climbs to the
        // shared folder and then enters c. Resolving it from anywhere else would miss the other
        // user's folder.
        QTest::newRow("own link up and into another user's folder") << QStringList{QStringLiteral("folder a/b 700"), QStringLiteral("folder c 755 theirs"), QStringLiteral("link a/b/l ../../c")} << QStringLiteral("a/b/l/f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("c");
        // Either link could be named as the one that closes the loop, so the component is left
        // open.
        QTest::newRow("a link loop") << QStringList{QStringLiteral("link l m"), QStringLiteral("link m l")} << QStringLiteral("l/f") << int(platform::PathHazard::LinkLoop) << QString();
        // Shortening the text to "f" beforehand would lose the hazard: the kernel passes through a
        // to resolve "..", so its owner matters.
        QTest::newRow("dot-dot out of another user's folder") << QStringList{QStringLiteral("folder a 755 theirs")} << QStringLiteral("a/../f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("a");
    }

    void hazardOnPath()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, component);
        for (const QString &entry : setup)
            QVERIFY2(make(entry), qPrintable(entry));
        compareHazard(platform::HazardOnPath(m_dir->filePath(path)), kind, component);
    }

    // The file alone and the links that lead to it; the folders on the way
    // are not looked at.
    void hazardOfFile_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::addColumn<QString>("component");
        const int none = -1;
        QTest::newRow("own file") << QStringList{QStringLiteral("file f 644")} << QStringLiteral("f") << none << QString();
        QTest::newRow("missing") << QStringList() << QStringLiteral("f") << none << QString();
        // The folder would be a hazard for HazardOnPath, on both owner and mode. This row shows
        // that HazardOfFile leaves it out.
        QTest::newRow("own file in another user's folder open to all") << QStringList{QStringLiteral("folder a 777 theirs"), QStringLiteral("file a/f 600")} << QStringLiteral("a/f") << none << QString();
        QTest::newRow("another user's file") << QStringList{QStringLiteral("file f 644 theirs")} << QStringLiteral("f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("f");
        // Both hazards apply here, and the owner is the one to be reported.
        QTest::newRow("another user's file open to all") << QStringList{QStringLiteral("file f 666 theirs")} << QStringLiteral("f") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("f");
        QTest::newRow("own file open to all") << QStringList{QStringLiteral("file f 666")} << QStringLiteral("f") << int(platform::PathHazard::OpenToOthers) << QStringLiteral("f");
        QTest::newRow("own file open to another group") << QStringList{QStringLiteral("file f 664 group")} << QStringLiteral("f") << int(platform::PathHazard::OpenToOthers) << QStringLiteral("f");
        QTest::newRow("own link to own file") << QStringList{QStringLiteral("folder a 700"), QStringLiteral("file a/f 600"), QStringLiteral("link l a/f")} << QStringLiteral("l") << none << QString();
        // The link and its folder are the user's; the hazard lies in the file reached through
        // them, so a/f is named and not l.
        QTest::newRow("own link to another user's file") << QStringList{QStringLiteral("folder a 700"), QStringLiteral("file a/f 600 theirs"), QStringLiteral("link l a/f")} << QStringLiteral("l") << int(platform::PathHazard::OwnedByOther) << QStringLiteral("a/f");
        QTest::newRow("another user's link to own file") << QStringList{QStringLiteral("file f 600"), QStringLiteral("link l f theirs")} << QStringLiteral("l") << int(platform::PathHazard::PlantedLink) << QStringLiteral("l");
        QTest::newRow("a link loop") << QStringList{QStringLiteral("link l m"), QStringLiteral("link m l")} << QStringLiteral("l") << int(platform::PathHazard::LinkLoop) << QString();
    }

    void hazardOfFile()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, component);
        // Entries are made in order, because a file needs its folder first. A failure shows the
        // entry that could not be made.
        for (const QString &entry : setup)
            QVERIFY2(make(entry), qPrintable(entry));
        compareHazard(platform::HazardOfFile(m_dir->filePath(path)), kind, component);
    }
};

QTEST_GUILESS_MAIN(TestOwnPath)
#include "tst_ownpath.moc"
