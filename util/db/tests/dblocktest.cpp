/*
 * Exercises DBLock and the query helpers on an SQLite database in memory, which init() builds anew
 * for each test with one empty table. Where the outcome of a transaction is tested, the lock sits
 * in an inner block, so that its destructor has run before CountRows() looks. The connection name
 * is the same throughout, so a name left reserved by one lock would affect the tests after it.
 */
#include <stdexcept>
#include <QtTest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <util/db/dblock.h>

namespace Velnor::Util
{
	class DBLockTest : public QObject
	{
		Q_OBJECT

		QSqlDatabase DB_;

		int CountRows ()
		{
			QSqlQuery query { "SELECT COUNT(*) FROM items;", DB_ };
			// A failed query gives -1, which cannot pass for an empty table.
			return query.next () ? query.value (0).toInt () : -1;
		}

		void Insert (int value)
		{
			QSqlQuery query { DB_ };
			query.prepare ("INSERT INTO items (value) VALUES (:value);");
			query.bindValue (":value", value);
			DBLock::Execute (query);
		}
	private slots:
		void init ()
		{
			DB_ = QSqlDatabase::addDatabase ("QSQLITE", "DBLockTest");
			DB_.setDatabaseName (":memory:");
			QVERIFY (DB_.open ());
			RunTextQuery (DB_, "CREATE TABLE items (value INTEGER);");
		}

		void cleanup ()
		{
			DB_.close ();
			// The handle must be released before removeDatabase(), which otherwise warns that the
			// connection is still in use.
			DB_ = {};
			QSqlDatabase::removeDatabase ("DBLockTest");
		}

		void goodCommits ()
		{
			{
				DBLock lock { DB_ };
				lock.Init ();
				Insert (1);
				lock.Good ();
			}
			QCOMPARE (CountRows (), 1);
		}

		void withoutGoodRollsBack ()
		{
			{
				DBLock lock { DB_ };
				lock.Init ();
				Insert (1);
			}
			QCOMPARE (CountRows (), 0);
		}

		void exceptionRollsBack ()
		{
			try
			{
				DBLock lock { DB_ };
				lock.Init ();
				Insert (1);
				// Throws, so Good() is skipped and the lock rolls back during unwinding, before
				// the handler runs.
				RunTextQuery (DB_, "INSERT INTO nosuchtable VALUES (1);");
				lock.Good ();
				QFAIL ("no exception");
			}
			catch (const std::runtime_error& e)
			{
				QCOMPARE (QString { e.what () }, QString { "Query execution failed." });
			}
			QCOMPARE (CountRows (), 0);
		}

		void nestedJoinsOutermost_data ()
		{
			QTest::addColumn<bool> ("outerGood");
			QTest::addColumn<bool> ("innerGood");
			QTest::addColumn<int> ("rows");

			// The outer flag alone decides: both rows stay or both go, whatever the inner lock was
			// told.
			QTest::newRow ("outer good, inner not") << true << false << 2;
			QTest::newRow ("outer not, inner good") << false << true << 0;
			QTest::newRow ("both good") << true << true << 2;
		}

		void nestedJoinsOutermost ()
		{
			QFETCH (bool, outerGood);
			QFETCH (bool, innerGood);
			QFETCH (int, rows);

			{
				DBLock outer { DB_ };
				outer.Init ();
				Insert (1);
				{
					// Another handle of the same connection name counts as the same connection.
					auto other = QSqlDatabase::database ("DBLockTest");
					DBLock inner { other };
					inner.Init ();
					Insert (2);
					if (innerGood)
						inner.Good ();
				}
				// The inner lock ended nothing: the transaction is still open.
				QVERIFY (!DB_.transaction ());
				if (outerGood)
					outer.Good ();
			}
			QCOMPARE (CountRows (), rows);
		}

		void notInitialisedDoesNothing ()
		{
			QVERIFY (DB_.transaction ());
			Insert (1);
			{
				DBLock lock { DB_ };
				// Without Init() the lock owns no transaction, so its destructor does nothing and
				// the rollback below still finds one open.
				lock.Good ();
			}
			QVERIFY (DB_.rollback ());
			QCOMPARE (CountRows (), 0);
		}

		void failedInitFreesName ()
		{
			// A transaction opened behind the lock's back makes its Init fail.
			QVERIFY (DB_.transaction ());
			{
				DBLock lock { DB_ };
				QVERIFY_EXCEPTION_THROWN (lock.Init (), std::runtime_error);
			}
			QVERIFY (DB_.rollback ());

			{
				// The failed Init() took the name out of the set again, so this one starts a
				// transaction instead of joining.
				DBLock lock { DB_ };
				lock.Init ();
				Insert (1);
				lock.Good ();
			}
			QCOMPARE (CountRows (), 1);
		}

		void emptyQueryThrows_data ()
		{
			QTest::addColumn<QString> ("text");
			QTest::newRow ("empty") << QString {};
			QTest::newRow ("malformed") << QString { "SELEC nothing" };
		}

		void emptyQueryThrows ()
		{
			QFETCH (QString, text);
			try
			{
				// RunTextQuery does not look at the result of prepare(), so the failure comes out
				// of Execute, with its message.
				RunTextQuery (DB_, text);
				QFAIL ("no exception");
			}
			catch (const std::runtime_error& e)
			{
				QCOMPARE (QString { e.what () }, QString { "Query execution failed." });
			}
		}

		void loadQuery ()
		{
			QCOMPARE (LoadQuery ("dbtest", "answer"), QString { "SELECT 42;\n" });
			// The text is cut at the first NUL byte of the resource.
			QCOMPARE (LoadQuery ("dbtest", "withnul"), QString { "SELECT 1;" });
			RunQuery (DB_, "dbtest", "answer");

			try
			{
				LoadQuery ("dbtest", "missing");
				QFAIL ("no exception");
			}
			catch (const std::runtime_error& e)
			{
				QCOMPARE (QString { e.what () }, QString { "Cannot open query file" });
			}
		}

		void dumpErrorListsNamesNotValues ()
		{
			QSqlQuery query { DB_ };
			query.prepare ("INSERT INTO nosuchtable VALUES (:secretname);");
			query.bindValue (":secretname", "topsecretvalue");
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "^query:" });
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "\\|" });
			// Anchored at both ends: the list holds the placeholder's name and nothing else, so a
			// line with the value would not match.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "^bound values: \\(\":secretname\"\\)$" });
			DBLock::DumpError (query);
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::DBLockTest)
#include "dblocktest.moc"
