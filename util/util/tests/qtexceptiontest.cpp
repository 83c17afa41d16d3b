/*
 * Checks that a QtException keeps its message on the ways an error leaves a QtConcurrent worker:
 * thrown and rethrown by the future, or returned as a shared pointer and fetched through a
 * watcher. It also covers cloning and the metatype of the pointer, which initTestCase registers
 * before the other tests run.
 */
#include <QtTest>
#include <stdexcept>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <util/util/qtexception.h>

using Velnor::Util::QtException;
using Velnor::Util::QtException_ptr;

class QtExceptionTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		qRegisterMetaType<QtException_ptr> ("Velnor::Util::QtException_ptr");
	}

	// Thrown in a worker, it reaches the waiting thread as itself with its text.
	void thrownThroughFuture ()
	{
		auto future = QtConcurrent::run ([] () -> int { throw QtException { "worker failed: \"x\"" }; });
		try
		{
			// waitForFinished rethrows the worker's exception here; QFAIL is reached if nothing
			// was thrown.
			future.waitForFinished ();
			QFAIL ("no exception");
		}
		catch (const QtException& e)
		{
			QCOMPARE (e.GetMessage (), QString { "worker failed: \"x\"" });
			QCOMPARE (QByteArray { e.what () }, QByteArray { "worker failed: \"x\"" });
		}
	}

	void takesAnotherExceptionsText ()
	{
		const QtException e { std::runtime_error { "plain" } };
		QCOMPARE (e.GetMessage (), QString { "plain" });
		// clone hands back a new object, which the scoped pointer deletes.
		const QScopedPointer<QtException> copy { e.clone () };
		QCOMPARE (QByteArray { copy->what () }, QByteArray { "plain" });
	}

	// A worker's error as a result, delivered to the GUI thread by a queued signal.
	void carriedByFuture ()
	{
		QFutureWatcher<QtException_ptr> watcher;
		// The spy is connected before the future is set, so a worker that ends quickly cannot
		// finish unnoticed.
		QSignalSpy finished { &watcher, &QFutureWatcherBase::finished };
		watcher.setFuture (QtConcurrent::run ([] { return std::make_shared<QtException> ("in a result"); }));
		QVERIFY (finished.wait ());
		const auto error = watcher.result ();
		QVERIFY (error);
		QCOMPARE (error->GetMessage (), QString { "in a result" });

		const auto id = QMetaType::type ("Velnor::Util::QtException_ptr");
		QCOMPARE (id, qMetaTypeId<QtException_ptr> ());
		const auto variant = QVariant::fromValue (error);
		QCOMPARE (variant.userType (), id);
		QCOMPARE (variant.value<QtException_ptr> (), error);
	}
};

QTEST_GUILESS_MAIN (QtExceptionTest)
#include "qtexceptiontest.moc"
