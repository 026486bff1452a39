/*
 * Tests the error log table against real SQLite files in a temporary directory: creating, opening,
 * refusing, posting, moving, deleting, and sharing the file with another program. Each test runs
 * between init, which builds a fresh directory, scripted messages, a fake clock and a fake
 * free-space figure, and cleanup, which takes them down again. Tests usually call createTable
 * first and then logAt, which makes a file, sets the clock and hands both to LogFailure; paths
 * reads the rows back in key order. Closing and reopening, or newTable, shows that a result is in
 * the file and not just in memory.
 */
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/platform/clock.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "scriptedmessages.h"
#include "tableholder.h"
#include "testdir.h"

namespace {

// The letter case matters: the file is created as Zelto_T1.Db, while a new ErrorLogTable names
// itself ZELTO_T1, and the tests rely on the two meeting.
const QString kName = QStringLiteral("Zelto_T1");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, just like a file of zero bytes.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing QVERIFY returns from this helper only; the calling test is marked failed but
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

/// The file's bytes, the path taken byte for byte.
QByteArray readNative(const QByteArray& path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // QFile takes its paths as QString, which cannot carry bytes that are no valid UTF-8, so the
    // file is opened by descriptor. AutoCloseHandle passes the descriptor to f, which closes it on
    // return.
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // When f did not take the descriptor it still belongs to this function and has to be
        // closed here.
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    return f.readAll();
}

/// Whether two paths name one directory.
bool sameDirectory(const QByteArray& a, const QByteArray& b)
{
    struct stat sa = {};
    struct stat sb = {};
    // Device and inode are compared because one directory can be spelled in several ways. A path
    // that cannot be examined counts as different.
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

/// Writes an SQLite file with the given statements, outside the data set.
void writeSqlite(const QString& path, const QStringList& statements)
{
    {
        // The named connection leaves Qt's default one alone. The inner block ends the life of db
        // and q before the connection is removed; Qt warns about removing a connection that is
        // still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

} // namespace

// The fixture shared by all tests. m_table works through a raw pointer to m_db, so it is declared
// after it and is always released first.
class TestErrorLogTable : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<ErrorLogDatabase> m_db;
    std::unique_ptr<ErrorLogTable> m_table;
    // The time the code under test sees. The clock source reads this member at every call, so
    // assigning it moves the clock at once.
    QDateTime m_now;

    QString dir() const { return QFile::decodeName(m_dir->path()); }
    QString tablePath() const { return dir() + QStringLiteral("/Zelto_T1.Db"); }
    // LogFailure is given the directory with its trailing slash and the file name apart; the
    // stored path is the two joined.
    QByteArray dirSlash() const { return m_dir->path() + '/'; }

    // Replaces the table by a closed one with its default name, as a fresh program start would
    // have it. Files already in the directory stay, so a test can call this to read back what an
    // earlier instance wrote.
    void newTable()
    {
        // The table goes before the database it points to; assigning m_db first would leave it
        // pointing at a destroyed object for a moment.
        m_table.reset();
        m_db.reset();
        m_db = std::make_unique<ErrorLogDatabase>(dir());
        m_table = std::make_unique<ErrorLogTable>(m_db.get());
    }
    void createTable()
    {
        // A successful creation leaves the table open and ready for posting, so callers need no
        // Open.
        QVERIFY(CreateErrorLogTable(*m_table, kName));
        QVERIFY(m_table->Active());
    }
    /// Logs a failure of a file it creates (attribute word attr) at time.
    bool logAt(const QByteArray& name, const QTime& time,
               const QString& source = QStringLiteral("StampPanel"), quint16 attr = 0x20)
    {
        TestDir::File f;
        f.dosAttr = attr;
        // False therefore has two sources, a file that could not be made and a failure that was
        // not logged.
        if (m_dir->create(name, f).isEmpty())
            return false;
        // The clock is set last, just before the call, because the row's Date and Time come from
        // it. It keeps this value afterwards, so later steps of the same test run at this time
        // too.
        m_now = QDateTime(QDate(2026, 12, 21), time);
        return LogFailure(*m_table, source, dirSlash(), name);
    }
    QList<QByteArray> paths()
    {
        // Walks the whole table, so the cursor is left at the end and a row still being edited is
        // dealt with by the move. The order is that of the key: File Name, Date, Time.
        QList<QByteArray> out;
        for (m_table->First(); !m_table->Eof(); m_table->Next())
            out << m_table->fieldAsBytes(QStringLiteral("File Name"));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        QVERIFY(m_dir->isValid());
        // Assigning directly would build the new object while the old one still lives; the reset
        // keeps the two from overlapping.
        m_messages.reset();
        m_messages = std::make_unique<ScriptedMessages>();
        // Files set aside during a re-creation carry this moment in their names, which is where
        // the suffix 20261221-193455 in the tests comes from.
        m_now = QDateTime(QDate(2026, 12, 21), QTime(19, 34, 55, 120));
        clk::setSource([this] { return m_now; });
        // One gibibyte is far above the 4096 bytes that creation asks for, so the result does not
        // depend on the real disk.
        errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(1) << 30; });
        newTable();
    }

    void cleanup()
    {
        // The order matters: the table closes before its database, both before the fake sources
        // are dropped, and the directory goes last because the files in it were in use until then.
        // The clock source holds this object's pointer, and some free-space sources refer to
        // locals of a finished test, so neither may stay installed.
        m_table.reset();
        m_db.reset();
        errorlog::setDiskFreeSource({});
        clk::setSource({});
        verifyCleanState(*m_messages);
        m_messages.reset();
        m_dir.reset();
    }

    void databaseNeedsItsDirectory()
    {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ErrorLogDatabase(dir() + QStringLiteral("/none")));
    }

    void directoryNameThatIsNoText()
    {
        // The single byte 0xE9 is no valid UTF-8. Decoding turns it into U+FFFD, which encodes as
        // EF BF BD, so one trip through QString would lead to a different directory.
        const QByteArray sub = m_dir->mkdir("caf\xe9 log");
        QVERIFY(!sub.isEmpty());
        // The length 9 is given so that the zero byte after the eight letters counts too; the
        // contents are 900 bytes that are not a database.
        const QByteArray garbage = QByteArray("old rows\0", 9).repeated(100);
        TestDir::File old;
        old.contents = garbage;
        QVERIFY(!m_dir->create("caf\xe9 log/ZELTO_T1.DB", old).isEmpty());
        QVERIFY(!m_dir->create("caf\xe9 log/a.txt").isEmpty());
        QByteArray asked;
        errorlog::setDiskFreeSource([&](const QByteArray& p) {
            asked = p;
            return qint64(1) << 30;
        });
        m_table.reset();
        m_db = std::make_unique<ErrorLogDatabase>(sub);
        m_table = std::make_unique<ErrorLogTable>(m_db.get());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Open());
        createTable();
        // The question about free space has to concern the directory of the table, and not a
        // decoded spelling of its name.
        QVERIFY(sameDirectory(asked, sub));
        // The old file keeps its own upper-case name and gets the suffix, although the new table
        // beside it is spelled Zelto_T1.Db.
        QCOMPARE(readNative(sub + "/ZELTO_T1.DB.damaged-20261221-193455"), garbage);
        // Each posted row goes through SQLite's journal beside the file.
        QVERIFY(LogFailure(*m_table, QStringLiteral("StampPanel"), sub + '/', "a.txt"));

        m_table.reset();
        m_db = std::make_unique<ErrorLogDatabase>(sub);
        m_table = std::make_unique<ErrorLogTable>(m_db.get());
        m_table->Open();
        QCOMPARE(paths(), QList<QByteArray>{sub + "/a.txt"});
        m_table->Close();
        // An SQLite file begins with these 15 characters and a zero byte; the comparison stops
        // short of the zero.
        QCOMPARE(readNative(sub + "/Zelto_T1.Db").left(15), QByteArray("SQLite format 3"));
        QCOMPARE(::access((sub + "/Zelto_T1.Db-journal").constData(), F_OK), -1);
        // Nothing went to the directory of the name decoded and encoded again.
        QCOMPARE(::access(m_dir->filePath("caf\xef\xbf\xbd log").constData(), F_OK), -1);
    }

    void createdTableOpensUnderEitherName()
    {
        createTable();
        QVERIFY(QFileInfo::exists(tablePath()));
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_table->RecordCount(), 0);
        QVERIFY(m_table->IsEmpty());
        QVERIFY(logAt("a.txt", QTime(1, 2, 3, 450)));

        // The main window opens it as "ZELTO_T1": the file is found whatever its case.
        newTable();
        // No name was set on the new instance, so this is the default, which differs from the file
        // on disk in letter case only.
        QCOMPARE(m_table->TableName(), QStringLiteral("ZELTO_T1"));
        m_table->Open();
        QCOMPARE(m_table->RecordCount(), 1);
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("a.txt"));
        QCOMPARE(m_table->fieldValue(QStringLiteral("Date")).toDate(), QDate(2026, 12, 21));
        // The 450 milliseconds come back unchanged because they are whole hundredths of a second;
        // finer parts are cut off, as logFailureRecordsSourceAndFlags shows.
        QCOMPARE(m_table->fieldValue(QStringLiteral("Time")).toTime(), QTime(1, 2, 3, 450));
        QCOMPARE(m_messages->take(), QStringList());
    }

    void freeSpace_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("created");
        // The two rows sit on either side of the limit: 4095 bytes are refused, 4096 are enough.
        QTest::newRow("4095 bytes") << qint64(4095) << false;
        QTest::newRow("4096 bytes") << qint64(4096) << true;
    }
    void freeSpace()
    {
        QFETCH(qint64, free);
        QFETCH(bool, created);
        QByteArray asked;
        errorlog::setDiskFreeSource([&](const QByteArray& p) {
            asked = p;
            return free;
        });
        // The refusal shows a message, and its answer has to be scripted before the call that
        // shows it.
        if (!created)
            m_messages->answer(msg::Answer::Ok);
        QCOMPARE(CreateErrorLogTable(*m_table, kName), created);
        QVERIFY(sameDirectory(asked, m_dir->path()));
        QCOMPARE(QFileInfo::exists(tablePath()), created);
        QCOMPARE(m_table->Active(), created);
        // The last figure is the number the fake source returned. The lines are parted by carriage
        // returns alone, and the comparison is exact.
        const QStringList expected =
            created ? QStringList()
                    : QStringList{QStringLiteral(
                          "Error: A problem was encountered\rcreating an essential component.\r\r"
                          "Available disk space is\rinsufficient.\r\rAvailable Space: 4095.")};
        QCOMPARE(m_messages->take(), expected);
    }

    void tooLittleSpaceLeavesTableAlone()
    {
        createTable();
        QVERIFY(logAt("a.txt", QTime(1, 0)));
        const QByteArray before = readAll(tablePath());
        // With 100 bytes free the creation must give up before it closes, moves or writes
        // anything; the table stays open with its row, and the file is identical byte for byte.
        errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(100); });
        m_messages->answer(msg::Answer::Ok);
        QVERIFY(!CreateErrorLogTable(*m_table, kName));
        m_messages->take();
        QVERIFY(m_table->Active());
        QCOMPARE(m_table->RecordCount(), 1);
        QCOMPARE(readAll(tablePath()), before);
    }

    void refusesToOpen_data()
    {
        QTest::addColumn<QByteArray>("garbage");
        QTest::addColumn<QStringList>("statements");
        // The first twelve stored columns, without FTNormal. Each ZELTO_T1 case below adds to this
        // list so that the table departs from the accepted form in a single point.
        const QString cols = QStringLiteral(
            "\"File Name\" TEXT NOT NULL, \"Date\" TEXT NOT NULL, \"Time\" TEXT NOT NULL, "
            "\"Set Status\" INTEGER, \"Date Time Error\" INTEGER, \"Attribute Error\" INTEGER, "
            "\"FTSystem\" INTEGER, \"FTHidden\" INTEGER, \"FTReadOnly\" INTEGER, "
            "\"FTVolumeID\" INTEGER, \"FTDirectory\" INTEGER, \"FTArchive\" INTEGER");
        QTest::newRow("garbage bytes")
            << QByteArray("not a table at all, just some bytes\n").repeated(200) << QStringList();
        // SQLite itself accepts a file of zero bytes as a database without tables, so here no
        // broken header gives the file away.
        QTest::newRow("empty file") << QByteArray("") << QStringList();
        QTest::newRow("foreign database")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE notes (t TEXT)"),
                           QStringLiteral("INSERT INTO notes VALUES ('x')")};
        QTest::newRow("field missing")
            << QByteArray()
            << QStringList{
                   QStringLiteral(
                       "CREATE TABLE ZELTO_T1 (%1, PRIMARY KEY (\"File Name\",\"Date\",\"Time\"))")
                       .arg(cols)};
        QTest::newRow("field of another type")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE ZELTO_T1 (%1, \"FTNormal\" TEXT, PRIMARY "
                                          "KEY (\"File Name\",\"Date\",\"Time\"))")
                               .arg(cols)};
        // All thirteen fields are right here, but the key is File Name alone, which would allow
        // just one row for each file.
        QTest::newRow("other key")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE ZELTO_T1 (%1, \"FTNormal\" INTEGER, "
                                          "PRIMARY KEY (\"File Name\"))")
                               .arg(cols)};
        QTest::newRow("extra field")
            << QByteArray()
            << QStringList{
                   QStringLiteral("CREATE TABLE ZELTO_T1 (%1, \"FTNormal\" INTEGER, \"Extra\" "
                                  "TEXT, PRIMARY KEY (\"File Name\",\"Date\",\"Time\"))")
                       .arg(cols)};
    }
    void refusesToOpen()
    {
        QFETCH(QByteArray, garbage);
        QFETCH(QStringList, statements);
        // An empty statement list means the row supplies raw bytes; otherwise SQLite builds the
        // file from the statements.
        if (statements.isEmpty())
            writeFile(tablePath(), garbage);
        else
            writeSqlite(tablePath(), statements);
        // The snapshot shows that neither the refused Open nor the calls after it write to the
        // file.
        const QByteArray before = readAll(tablePath());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Open());
        QVERIFY(!m_table->Active());
        QCOMPARE(readAll(tablePath()), before);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->RecordCount());
        // EmptyTable also works on a closed table when the file is sound, as movesStatesAndCount
        // shows, so it must check the file itself before it deletes anything.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->EmptyTable());
        QCOMPARE(readAll(tablePath()), before);
        // The start-up then makes a new table and keeps the old file beside it.
        createTable();
        QCOMPARE(m_table->RecordCount(), 0);
        QCOMPARE(readAll(tablePath() + QStringLiteral(".damaged-20261221-193455")), before);
    }

    void missingTableDoesNotOpen()
    {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Open());
        // SQLite by default creates a database file that does not exist, so the failed open must
        // leave no new file behind.
        QVERIFY(!QFileInfo::exists(tablePath()));
    }

    void recreationKeepsTheOldFileBeside()
    {
        // The length 13 takes in the zero byte in the middle: seven letters, the zero, five
        // letters.
        const QByteArray garbage = QByteArray("damaged\0bytes", 13).repeated(50);
        writeFile(dir() + QStringLiteral("/ZELTO_T1.DB"), garbage);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Open());
        writeFile(dir() + QStringLiteral("/ZELTO_T1.DB-journal"), "journal");
        createTable();
        QCOMPARE(m_table->RecordCount(), 0);
        QCOMPARE(readAll(dir() + QStringLiteral("/ZELTO_T1.DB.damaged-20261221-193455")), garbage);
        // SQLite finds a journal by adding -journal to the database's name. The suffix therefore
        // goes in before that ending, and the moved pair still belongs together.
        QCOMPARE(readAll(dir() + QStringLiteral("/ZELTO_T1.DB.damaged-20261221-193455-journal")),
                 QByteArray("journal"));
        QVERIFY(QFileInfo::exists(tablePath()));
        QVERIFY(!QFileInfo::exists(dir() + QStringLiteral("/ZELTO_T1.DB")));

        // A second re-creation in the same second keeps both earlier files.
        QVERIFY(logAt("a.txt", QTime(19, 34, 55)));
        const QByteArray first = readAll(tablePath());
        // Same second as before, so the suffix is the same again. The file set aside this time is
        // Zelto_T1.Db, and the earlier ZELTO_T1.DB copy must not be touched.
        m_now = QDateTime(QDate(2026, 12, 21), QTime(19, 34, 55));
        createTable();
        QCOMPARE(readAll(tablePath() + QStringLiteral(".damaged-20261221-193455")), first);
        QCOMPARE(readAll(dir() + QStringLiteral("/ZELTO_T1.DB.damaged-20261221-193455")), garbage);
        QCOMPARE(m_table->RecordCount(), 0);
        // Neither re-creation may leave a file with .new- in its name behind.
        const QStringList left = QDir(dir()).entryList({QStringLiteral("*.new-*")}, QDir::Files);
        QCOMPARE(left, QStringList());
    }

    void logFailureRecordsSourceAndFlags_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("attr");
        QTest::addColumn<QStringList>("trueFields");
        const QStringList stamp{QStringLiteral("Date Time Error")};
        const QStringList attr{QStringLiteral("Attribute Error")};
        // The word 0x21 is 0x20 for archive plus 0x01 for read-only, so both flags are expected
        // beside the error kind.
        QTest::newRow("stamp, read-only and archive")
            << QStringLiteral("StampPanel") << 0x21
            << stamp + QStringList{QStringLiteral("FTReadOnly"), QStringLiteral("FTArchive")};
        // With no attribute bit set, FTNormal is the one flag that is true.
        QTest::newRow("stamp, word 0")
            << QStringLiteral("StampPanel") << 0 << stamp + QStringList{QStringLiteral("FTNormal")};
        QTest::newRow("attributes, hidden and system")
            << QStringLiteral("AttributesPanel") << 0x06
            << attr + QStringList{QStringLiteral("FTHidden"), QStringLiteral("FTSystem")};
        // The source is compared with its letter case: only the exact text StampPanel counts as a
        // stamp failure, and anything else, the empty text included, goes down as an attribute
        // failure.
        QTest::newRow("other letter case is an attribute failure")
            << QStringLiteral("stamppanel") << 0x20
            << attr + QStringList{QStringLiteral("FTArchive")};
        QTest::newRow("any other text")
            << QStringLiteral("") << 0x01 << attr + QStringList{QStringLiteral("FTReadOnly")};
    }
    void logFailureRecordsSourceAndFlags()
    {
        QFETCH(QString, source);
        QFETCH(int, attr);
        QFETCH(QStringList, trueFields);
        createTable();
        QVERIFY(logAt("File.Txt", QTime(10, 11, 12, 345), source, quint16(attr)));
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_table->RecordCount(), 1);
        // Times are cut to hundredths of a second, not rounded: 345 milliseconds are stored as
        // 340.
        QCOMPARE(m_table->fieldValue(QStringLiteral("Time")).toTime(), QTime(10, 11, 12, 340));
        QStringList actual;
        // Fields 0 to 2 are the key, and the yes/no fields start at 3. Every one of them must hold
        // a value, so a flag that does not apply is stored as false and not left null; Set Status
        // is checked this way too.
        for (int i = 3; i < ErrorLogStoredFields; ++i) {
            const QString name = ErrorLogTable::fieldName(i);
            QVERIFY2(!m_table->fieldIsNull(name), qPrintable(name));
            if (m_table->fieldAsBoolean(name))
                actual << name;
        }
        // The expected names are listed by meaning and not in table order, so both lists are
        // sorted before they are compared.
        std::sort(actual.begin(), actual.end());
        std::sort(trueFields.begin(), trueFields.end());
        QCOMPARE(actual, trueFields);
        QCOMPARE(m_messages->take(), QStringList());
    }

    void logFailureKeyCollision_data()
    {
        QTest::addColumn<QTime>("second");
        QTest::addColumn<bool>("stored");
        // The first row is logged at 121 milliseconds and stored as 120. A second at 129 is cut to
        // 120 as well and meets the same key; one at 130 keeps its own value and is stored.
        QTest::newRow("same hundredth") << QTime(8, 0, 0, 129) << false;
        QTest::newRow("next hundredth") << QTime(8, 0, 0, 130) << true;
    }
    void logFailureKeyCollision()
    {
        QFETCH(QTime, second);
        QFETCH(bool, stored);
        createTable();
        QVERIFY(logAt("same.txt", QTime(8, 0, 0, 121)));
        QCOMPARE(logAt("same.txt", second), stored);
        QCOMPARE(m_table->RecordCount(), stored ? 2 : 1);
        QCOMPARE(m_table->State(), DataSetState::Browse);
        // The cursor ends on the first row in either case, and that is the one at 120
        // milliseconds.
        QCOMPARE(m_table->fieldValue(QStringLiteral("Time")).toTime(), QTime(8, 0, 0, 120));
        m_table->Close();
        m_table->Open();
        QCOMPARE(m_table->RecordCount(), stored ? 2 : 1);
        // A duplicate key is turned down silently, without the beep that a closed or held table
        // gives.
        QCOMPARE(m_messages->take(), QStringList());
    }

    void logFailureOfVanishedFileWritesNothing()
    {
        createTable();
        // An insert without any values is pending when the failure comes in. It must be dropped,
        // with no row written and the table back in Browse.
        m_table->Insert();
        QVERIFY(!LogFailure(*m_table, QStringLiteral("StampPanel"), dirSlash(), "gone.txt"));
        QCOMPARE(m_table->RecordCount(), 0);
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_messages->take(), QStringList());
    }

    void logFailureOnClosedTableBeeps()
    {
        createTable();
        m_table->Close();
        QVERIFY(!logAt("a.txt", QTime(1, 0)));
        // The failure cannot be shown in the table, so a single beep is the only sign of it.
        QCOMPARE(m_messages->take(), QStringList{QStringLiteral("beep")});
        m_table->Open();
        QCOMPARE(m_table->RecordCount(), 0);
    }

    void logFailureKeepsLongPathAndCase()
    {
        createTable();
        QByteArray sub = m_dir->path();
        for (int i = 0; i < 6; ++i) {
            // Each level adds 39 bytes, so six of them give 234 even before the temporary
            // directory's own path, well over the 200 checked below.
            sub += "/Long Directory Name Number " + QByteArray::number(i) + "-MixedCase";
            QVERIFY(QDir().mkdir(QFile::decodeName(sub)));
        }
        const QByteArray name = "File.With.Mixed.Case.txt";
        QVERIFY(QFile(QFile::decodeName(sub + '/' + name)).open(QIODevice::WriteOnly));
        QVERIFY(sub.size() + name.size() > 200);
        QVERIFY(LogFailure(*m_table, QStringLiteral("AttributesPanel"), sub + '/', name));
        // A name that is not valid UTF-8 comes back byte for byte as well.
        const QByteArray odd = "caf\xe9-\xff.txt";
        QVERIFY(!m_dir->create(odd).isEmpty());
        // Moves the clock from .120 to .130, which is the time the Locate below asks for.
        m_now = m_now.addMSecs(10);
        QVERIFY(LogFailure(*m_table, QStringLiteral("AttributesPanel"), dirSlash(), odd));
        m_table->Close();
        m_table->Open();
        // Keys are ordered by bytes: the capital L of the long path comes before the small c of
        // the other name.
        QCOMPARE(paths(), (QList<QByteArray>{sub + '/' + name, dirSlash() + odd}));
        // Starts from the other row, so the Locate has to move the cursor to succeed.
        m_table->First();
        QVERIFY(m_table->Locate(
            ErrorLogKey::of(dirSlash() + odd, m_now.date(), QTime(19, 34, 55, 130))));
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("file name")), dirSlash() + odd);
    }

    void logFailureEndsOnFirstRowAndWritesPendingEdit()
    {
        createTable();
        QVERIFY(logAt("m.txt", QTime(1, 0)));
        QVERIFY(logAt("z.txt", QTime(2, 0)));
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("m.txt"));
        // Goes from m.txt to z.txt, so the pending edit is on a row other than the one the next
        // failure ends on.
        m_table->Next();
        m_table->Edit();
        m_table->setFieldAsBoolean(QStringLiteral("Set Status"), true);
        // LogFailure writes the pending edit before it adds its own row. Were it dropped instead,
        // Set Status would be false after the reopening below.
        QVERIFY(logAt("a.txt", QTime(3, 0)));
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("a.txt"));
        QCOMPARE(m_table->RecordCount(), 3);
        m_table->Close();
        m_table->Open();
        m_table->Last();
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("z.txt"));
        QVERIFY(m_table->fieldAsBoolean(QStringLiteral("Set Status")));
    }

    void fieldLookupIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // The indexes are column positions counted from 0, with the calculated field after the
        // thirteen stored ones. The table is never opened here; names can be looked up without a
        // file.
        QTest::newRow("ftArchive") << QStringLiteral("ftArchive") << 11;
        QTest::newRow("FTSYSTEM") << QStringLiteral("FTSYSTEM") << 6;
        QTest::newRow("ftVolumeId") << QStringLiteral("ftVolumeId") << 9;
        QTest::newRow("SET STATUS") << QStringLiteral("SET STATUS") << 3;
        QTest::newRow("calculated") << QStringLiteral("CLCNRECORDS") << 13;
        QTest::newRow("unknown") << QStringLiteral("FTArchived") << -1;
    }
    void fieldLookupIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        if (index < 0)
            QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->fieldIndex(name));
        else
            QCOMPARE(m_table->fieldIndex(name), index);
    }

    void postRefuses_data()
    {
        QTest::addColumn<QString>("emptyField");
        QTest::newRow("File Name empty") << QStringLiteral("File Name");
        QTest::newRow("Date empty") << QStringLiteral("Date");
        QTest::newRow("Time empty") << QStringLiteral("Time");
        // No field is cleared in this row, so the key stays equal to that of the row logged
        // before.
        QTest::newRow("duplicate key") << QString();
    }
    void postRefuses()
    {
        QFETCH(QString, emptyField);
        createTable();
        QVERIFY(logAt("a.txt", QTime(5, 0)));
        m_table->Insert();
        m_table->setFieldAsBytes(QStringLiteral("File Name"), m_dir->filePath("a.txt"));
        m_table->setFieldAsDate(QStringLiteral("Date"), QDate(2026, 12, 21));
        m_table->setFieldAsTime(QStringLiteral("Time"), QTime(5, 0));
        // Writing a null string clears the field, whatever its type.
        if (!emptyField.isEmpty())
            m_table->setFieldAsString(emptyField, QString());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Post());
        // A refused Post keeps the typed values and the Insert state, so the user could correct
        // them; only Cancel gives them up.
        QCOMPARE(m_table->State(), DataSetState::Insert);
        // First tries the write again: the row stays pending.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->First());
        QCOMPARE(m_table->State(), DataSetState::Insert);
        m_table->Cancel();
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_table->RecordCount(), 1);
    }

    void movesStatesAndCount()
    {
        createTable();
        QSignalSpy calc(m_table.get(), &ErrorLogTable::CalcFields);
        QSignalSpy deleted(m_table.get(), &ErrorLogTable::AfterDelete);
        // Edit on an empty table starts an insert.
        m_table->Edit();
        QCOMPARE(m_table->State(), DataSetState::Insert);
        m_table->Cancel();
        QVERIFY(m_table->IsEmpty());
        for (const char* n : {"c", "a", "b"})
            QVERIFY(logAt(n, QTime(1, 0)));
        // The three rows share one date and time, so the name alone decides, and the order of
        // logging does not show.
        QCOMPARE(paths(), (QList<QByteArray>{m_dir->filePath("a"), m_dir->filePath("b"),
                                             m_dir->filePath("c")}));
        m_table->Last();
        QVERIFY(m_table->Eof());
        m_table->Prior();
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("b"));
        // The first step goes from b to a. The second finds no earlier row, stays on a and sets
        // Bof.
        m_table->Prior();
        m_table->Prior();
        QVERIFY(m_table->Bof());
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("a"));

        // An unchanged edit is dropped by a move, edit is no-op while pending.
        m_table->Edit();
        m_table->Edit();
        QCOMPARE(m_table->State(), DataSetState::Edit);
        m_table->Next();
        QCOMPARE(m_table->State(), DataSetState::Browse);

        calc.clear();
        // The cursor is on b here. After the deletion it rests on the row that followed, c;
        // deleting c, the last row, sends it back to a.
        m_table->Delete();
        QCOMPARE(deleted.size(), 1);
        QVERIFY(calc.size() >= 1);
        QCOMPARE(m_table->RecordCount(), 2);
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("c"));
        m_table->Delete();
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), m_dir->filePath("a"));
        QCOMPARE(m_table->RecordCount(), 1);

        calc.clear();
        m_table->Edit();
        // Changing one field recalculates the row exactly once and marks it as modified.
        m_table->setFieldAsBoolean(QStringLiteral("ftnormal"), true);
        QCOMPARE(calc.size(), 1);
        QVERIFY(m_table->Modified());
        m_table->Post();
        QCOMPARE(m_table->RecordCount(), 1);

        m_table->EmptyTable();
        QCOMPARE(m_table->RecordCount(), 0);
        QVERIFY(m_table->IsEmpty());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_table->Delete());
        QVERIFY(logAt("d", QTime(1, 0)));
        // The row d is in the file at this point, so the count of 0 after reopening shows that
        // EmptyTable works on a closed table as well.
        m_table->Close();
        m_table->EmptyTable();
        m_table->Open();
        QCOMPARE(m_table->RecordCount(), 0);
    }

    void rowsSurviveKill()
    {
        createTable();
        QVERIFY(logAt("before.txt", QTime(1, 0)));
        QVERIFY(!m_dir->create("killed.txt").isEmpty());
        // An SQLite connection must not be carried across a fork, so both objects go first and the
        // child opens its own.
        m_table.reset();
        m_db.reset();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // The child must never return from this function: it would run the remaining tests and the
        // cleanup a second time, in the parent's directory. It therefore uses no test macros and
        // catches every exception.
        if (child == 0) {
            bool ok = false;
            try {
                ErrorLogDatabase db(dir());
                ErrorLogTable table(&db);
                table.Open();
                ok = LogFailure(table, QStringLiteral("StampPanel"), dirSlash(), "killed.txt");
            } catch (...) {
            }
            // The way the child ends is its report: killed by SIGKILL means that LogFailure
            // returned true, exit code 1 means that it did not. The parent checks for exactly that
            // signal.
            if (ok)
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        newTable();
        m_table->Open();
        QCOMPARE(paths(),
                 (QList<QByteArray>{m_dir->filePath("before.txt"), m_dir->filePath("killed.txt")}));
    }

    void oddStoredKeysWalkEachRowOnce()
    {
        // Rows another program wrote, keys in forms the program never writes:
        // none may make a step find the same row again, or another one.
        const QString cols = QStringLiteral(
            "\"File Name\" TEXT NOT NULL, \"Date\" TEXT NOT NULL, \"Time\" TEXT NOT NULL, "
            "\"Set Status\" INTEGER, \"Date Time Error\" INTEGER, \"Attribute Error\" INTEGER, "
            "\"FTSystem\" INTEGER, \"FTHidden\" INTEGER, \"FTReadOnly\" INTEGER, "
            "\"FTVolumeID\" INTEGER, \"FTDirectory\" INTEGER, \"FTArchive\" INTEGER, "
            "\"FTNormal\" INTEGER");
        // Without a rowid the rows are stored under the key itself. SQLite orders text by its
        // bytes and puts every blob after every text, and the steps in both directions have to
        // agree with that.
        QStringList statements{
            QStringLiteral("CREATE TABLE ZELTO_T1 (%1, PRIMARY KEY (\"File Name\",\"Date\","
                           "\"Time\")) WITHOUT ROWID")
                .arg(cols)};
        // The casts store bytes as text without checking them. Two of the names become the same
        // string once decoded, so a walk that compares decoded keys would confuse their rows.
        const char* keys[] = {
            "'/a', '2026-12-21', '12:00:00.000'",
            "CAST(x'2f62ff' AS TEXT), '2026-12-21', '12:00:00.000'",     // no valid UTF-8
            "CAST(x'2f62efbfbd' AS TEXT), '2026-12-21', '12:00:00.000'", // what 0xff decodes to
            "x'2f63', '2026-12-21', '12:00:00.000'",                     // text stored as a blob
            "x'2f64ff', '2026-12-21', '12:00:00.000'",
            "'/e', '2026-12-21', '12:00:00'", // no milliseconds
            "'/e', 'yesterday', '12:00:00.000'",
            "'/e', '2026-12-21', CAST('12:00:00.000' AS BLOB)",
            "'', '', ''",
        };
        // Three key values and ten numbers fill the thirteen columns; the single 1 falls on
        // Attribute Error.
        for (const char* k : keys)
            statements << QStringLiteral("INSERT INTO ZELTO_T1 VALUES (%1,0,0,1,0,0,0,0,0,0,0)")
                              .arg(QLatin1String(k));
        writeSqlite(tablePath(), statements);
        const int n = int(std::size(keys));

        m_table->Open();
        QCOMPARE(m_table->RecordCount(), n);
        QList<ErrorLogKey> forward;
        // The size limit ends a walk that goes round in circles after n + 1 rows, so the test
        // fails on the count and does not hang.
        for (m_table->First(); !m_table->Eof() && forward.size() <= n; m_table->Next())
            forward << *m_table->currentKey();
        QList<ErrorLogKey> backward;
        for (m_table->Last(); !m_table->Bof() && backward.size() <= n; m_table->Prior())
            backward.prepend(*m_table->currentKey());
        QCOMPARE(forward.size(), n);
        QCOMPARE(backward, forward);
        for (const ErrorLogKey& k : std::as_const(forward)) {
            QVERIFY(m_table->Locate(k));
            QCOMPARE(*m_table->currentKey(), k);
        }
        // Each name reads back byte for byte.
        const ErrorLogKey odd{{"/b\xff", false}, {"2026-12-21", false}, {"12:00:00.000", false}};
        QVERIFY(forward.contains(odd));
        QVERIFY(m_table->Locate(odd));
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), QByteArray("/b\xff"));

        // An edit keeps the row's key as it was stored.
        m_table->Edit();
        // Had the key been decoded and written again, /b followed by 0xFF would become /b followed
        // by U+FFFD, which is the key of another row in this table.
        m_table->setFieldAsBoolean(QStringLiteral("FTArchive"), true);
        m_table->Post();
        m_table->Close();
        m_table->Open();
        QCOMPARE(m_table->RecordCount(), n);
        QVERIFY(m_table->Locate(odd));
        QVERIFY(m_table->fieldAsBoolean(QStringLiteral("FTArchive")));
    }

    void tableHeldByAnotherProgram()
    {
        createTable();
        QVERIFY(logAt("a.txt", QTime(1, 0)));
        QVERIFY(!m_dir->create("b.txt").isEmpty());
        {
            // The inner block limits how long the other program has the file; release is checked
            // before the table is opened again.
            TableHolder other(QFile::encodeName(tablePath()));
            QVERIFY(other.held());
            // While the table is open: the failure is not logged, and
            // nothing is lost or moved.
            QVERIFY(!LogFailure(*m_table, QStringLiteral("StampPanel"), dirSlash(), "b.txt"));
            QCOMPARE(m_messages->take(), QStringList{QStringLiteral("beep")});
            // At opening: busy, which is no damage, and a new table is not
            // made over it.
            m_table->Close();
            // The separate exception type matters: a file set aside as damaged while another
            // program uses it would be lost to that program.
            QVERIFY_THROWS_EXCEPTION(TableBusyError, m_table->Open());
            QVERIFY(!CreateErrorLogTable(*m_table, kName));
            QVERIFY(QDir(dir()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).isEmpty());
            QVERIFY(other.release());
        }
        m_table->Open();
        // The row of the other program is there after its release, beside the one logged before,
        // and the row refused in between is not.
        QCOMPARE(paths(), (QList<QByteArray>{"/held/by/another.txt", m_dir->filePath("a.txt")}));
        QCOMPARE(m_table->RecordCount(), 2);
        QVERIFY(LogFailure(*m_table, QStringLiteral("StampPanel"), dirSlash(), "b.txt"));
        QCOMPARE(m_table->RecordCount(), 3);
    }

    void countFollowsAnotherInstance()
    {
        createTable();
        ErrorLogDatabase otherDb(dir());
        ErrorLogTable other(&otherDb);
        other.Open();
        QVERIFY(logAt("a.txt", QTime(1, 0)));
        QVERIFY(logAt("b.txt", QTime(2, 0)));
        // The count is the one taken at the last read. It does not follow the other instance's
        // writes until a move such as First or Last reads the file again.
        QCOMPARE(other.RecordCount(), 0);
        other.First();
        QCOMPARE(other.RecordCount(), 2);
        m_table->EmptyTable();
        other.Last();
        QCOMPARE(other.RecordCount(), 0);
        // An empty table is at both ends at once.
        QVERIFY(other.Eof() && other.Bof());
    }

    void deepWorkingDirectory()
    {
        // 22 levels of 200 characters: far beyond the longest path the
        // system takes, so the directory is only reached by a descriptor.
        const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(back >= 0);
        const QByteArray level(200, 'd');
        QVERIFY(::chdir(m_dir->path().constData()) == 0);
        int depth = 0;
        // Runs on an early return from a failed check as well. The table has to be closed and its
        // file removed first, as rmdir takes only empty directories; depth counts the levels
        // really entered, so it climbs exactly that many.
        const auto climbOut = qScopeGuard([&] {
            m_table.reset();
            m_db.reset();
            ::unlink("Zelto_T1.Db");
            for (; depth > 0; --depth) {
                QVERIFY(::chdir("..") == 0);
                ::rmdir(level.constData());
            }
            QVERIFY(::fchdir(back) == 0);
            ::close(back);
        });
        // Each level adds 201 bytes with its slash, 4422 in all, while Linux limits a path to
        // 4096. Making and entering one level at a time keeps every single call short.
        for (; depth < 22; ++depth) {
            QVERIFY(::mkdir(level.constData(), 0700) == 0);
            QVERIFY(::chdir(level.constData()) == 0);
        }
        QVERIFY(!m_dir->create("a.txt").isEmpty());
        m_table.reset();
        // The directory is given as a dot, so the database has to work without ever spelling out
        // the full path.
        m_db = std::make_unique<ErrorLogDatabase>(QByteArray("."));
        m_table = std::make_unique<ErrorLogTable>(m_db.get());
        createTable();
        QVERIFY(logAt("a.txt", QTime(1, 0)));
        m_table->Close();
        m_table->Open();
        QCOMPARE(paths(), QList<QByteArray>{m_dir->filePath("a.txt")});
        // These names are relative to the deep directory, which shows that the table was made
        // there and its journal is gone after the commit.
        QVERIFY(::access("Zelto_T1.Db", F_OK) == 0);
        QVERIFY(::access("Zelto_T1.Db-journal", F_OK) != 0);
    }

    void damageFoundWhileReading()
    {
        createTable();
        m_table->Close();
        QStringList rows;
        // The numbers are padded to six digits, so /files/000010 sorts after /files/000009 and key
        // order is the order of insertion.
        for (int i = 0; i < 3000; ++i)
            rows << QStringLiteral("INSERT INTO ZELTO_T1 VALUES ('/files/%1','2026-12-21',"
                                   "'12:00:00.000',0,1,0,0,0,0,0,0,1,0)")
                        .arg(i, 6, 10, QLatin1Char('0'));
        writeSqlite(tablePath(), rows);
        m_table->Open();
        m_table->First();
        // Garbage over pages past the first ones, and a new change counter
        // so the table reads them afresh.
        {
            // The block closes f, and with it writes out what QFile still buffers, before the
            // table reads on.
            QFile f(tablePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 40000);
            QVERIFY(f.seek(size / 2));
            // The garbage starts in the middle and stops 4096 bytes before the end: with 200000
            // bytes it would cover 100000 to 195904. The size check above keeps the length
            // positive.
            f.write(QByteArray(int(size / 2 - 4096), '\x5a'));
            // The change counter is the four bytes at offset 24 of SQLite's header. A connection
            // that sees it changed discards its cached pages.
            QVERIFY(f.seek(24));
            f.write("\x7f\x7f\x7f\x7f");
        }
        QSignalSpy damage(m_table.get(), &ErrorLogTable::damageFound);
        bool damaged = false;
        try {
            // The damage lies beyond the first rows, so opening succeeds and the error comes up
            // during the walk. It must arrive as TableDamagedError, and the signal must be sent
            // once.
            for (int i = 0; i < 3000 && !m_table->Eof(); ++i)
                m_table->Next();
        } catch (const TableDamagedError&) {
            damaged = true;
        }
        QVERIFY(damaged);
        QCOMPARE(damage.size(), 1);
    }

    void gridWindowsReadByKey()
    {
        createTable();
        for (const char* n : {"a", "b", "c", "d"})
            QVERIFY(logAt(n, QTime(1, 0)));
        const auto key = [&](const char* n) {
            return ErrorLogKey::of(m_dir->filePath(n), QDate(2026, 12, 21), QTime(1, 0));
        };
        const auto names = [](const QList<ErrorLogRow>& rows) {
            QList<QByteArray> out;
            for (const ErrorLogRow& r : rows)
                out << r.key.fileName.bytes.mid(r.key.fileName.bytes.lastIndexOf('/') + 1);
            return out;
        };
        QCOMPARE(names(m_table->rowsAfter(key("b"), 5)), (QList<QByteArray>{"c", "d"}));
        // The third argument includes the row of the given key itself; without it the window
        // starts at the next row. The limit of 2 then leaves b and c.
        QCOMPARE(names(m_table->rowsAfter(key("b"), 2, true)), (QList<QByteArray>{"b", "c"}));
        QCOMPARE(names(m_table->rowsAfter(std::nullopt, 1)), (QList<QByteArray>{"a"}));
        // Rows before a key come nearest first, so the list runs backwards; without a key it
        // starts from the last row.
        QCOMPARE(names(m_table->rowsBefore(key("c"), 5)), (QList<QByteArray>{"b", "a"}));
        QCOMPARE(names(m_table->rowsBefore(std::nullopt, 1)), (QList<QByteArray>{"d"}));
        QCOMPARE(m_table->rowAt(1)->key, key("b"));
        QCOMPARE(m_table->rowAt(3)->key, key("d"));
        // Positions count from 0, so four rows end at 3 and position 4 gives nothing instead of
        // throwing.
        QVERIFY(!m_table->rowAt(4));
        // The window reads leave the cursor alone: it is still on the first row, where the last
        // logged failure put it.
        QCOMPARE(m_table->currentKey(), key("a"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestErrorLogTable)
#include "tst_errorlogtable.moc"
