/*
 * Covers looking up, asking for and saving passwords through storage plugins. GetPersistentData
 * asks the storages in order and takes the first value; GetPassword turns it into a string or
 * opens a QInputDialog. The synchronous form blocks in the dialog and saves what was accepted, so
 * its answer must be armed with AnswerNextDialog beforehand. The asynchronous form returns at
 * once, reports through a left or right continuation and saves nothing; it can be tied to a
 * depender object whose death drops both. Null and empty strings differ: null stands for a
 * cancelled dialog.
 */
#include <QtTest>
#include <QApplication>
#include <QInputDialog>
#include <util/xpc/passutils.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/core/memorystorageplugin.h>

using namespace Velnor;

namespace
{
	// Hidden dialogs don't count: one that only waits for its deferred deletion is not found.
	QInputDialog* FindDialog ()
	{
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto dialog = qobject_cast<QInputDialog*> (widget); dialog && dialog->isVisible ())
				return dialog;
		return nullptr;
	}

	// Filled while the dialog is still open, since the dialog may be gone once the call under test
	// returns.
	struct SeenDialog
	{
		bool Shown_ = false;
		QString Title_;
		QString Label_;
		QLineEdit::EchoMode Echo_ = QLineEdit::Normal;
	};

	/* Answers the next password dialog from the event loop: accepts it with
	 * the text, or rejects it when the text is null.
	 */
	void AnswerNextDialog (const QString& text, SeenDialog *seen)
	{
		// There is no parent, so the timer deletes itself after its one answer. Until a dialog
		// shows it keeps polling every 5 ms, so arm it only where one is expected, and keep *seen
		// alive until then.
		const auto timer = new QTimer;
		timer->setInterval (5);
		QObject::connect (timer,
				&QTimer::timeout,
				[timer, text, seen]
				{
					const auto dialog = FindDialog ();
					if (!dialog)
						return;

					// Stopped before the dialog is closed: closing can run the caller's code, and
					// another tick must not answer a second dialog.
					timer->stop ();
					timer->deleteLater ();

					*seen = { true, dialog->windowTitle (), dialog->labelText (), dialog->textEchoMode () };
					// isNull() and not isEmpty(): an empty answer is accepted as an empty
					// password.
					if (text.isNull ())
						dialog->reject ();
					else
					{
						dialog->setTextValue (text);
						dialog->accept ();
					}
				});
		timer->start ();
	}

	// processEvents() by itself can leave deferred deletions pending, so they are flushed after
	// it.
	void Flush ()
	{
		QCoreApplication::processEvents ();
		TestSupport::FlushDeletes ();
	}
}

class PasswordsTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<TestSupport::MemoryStoragePlugin> First_;
	std::unique_ptr<TestSupport::MemoryStoragePlugin> Second_;
private slots:
	void init ();
	void cleanup ();

	void firstStorageWins ();
	void saveWritesEveryStorage ();
	void noStoragePlugin ();
	void storedForms_data ();
	void storedForms ();
	void syncDialog_data ();
	void syncDialog ();
	void syncIgnoresStoredWhenAsked ();
	void asyncStored ();
	void asyncDialog_data ();
	void asyncDialog ();
	void asyncDependerDestroyed ();
	void asyncDependerDestroyedThenAnswered_data ();
	void asyncDependerDestroyedThenAnswered ();
};

void PasswordsTest::init ()
{
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	// Sorted by name: upper case first, so "B" comes before "a".
	First_ = std::make_unique<TestSupport::MemoryStoragePlugin> ("org.Velnor.Tests.StoreB", "B store");
	Second_ = std::make_unique<TestSupport::MemoryStoragePlugin> ("org.Velnor.Tests.StoreA", "a store");
	// Added in reverse, so that the order seen in the tests comes from the names and not from the
	// order of adding.
	Proxy_->GetFakePluginsManager ()->AddPlugin (Second_.get ());
	Proxy_->GetFakePluginsManager ()->AddPlugin (First_.get ());
}

void PasswordsTest::cleanup ()
{
	// A failed check leaves its test early and may leave a dialog open, which the next test would
	// then find.
	while (const auto dialog = FindDialog ())
		delete dialog;
	// Pending deletions run while the proxy and the storages still exist.
	Flush ();
	Proxy_.reset ();
	First_.reset ();
	Second_.reset ();
}

void PasswordsTest::firstStorageWins ()
{
	First_->GetStorage ().Values_ ["key"] = QString { "from B" };
	Second_->GetStorage ().Values_ ["key"] = QString { "from a" };
	Second_->GetStorage ().Values_ ["only-a"] = QString { "a only" };

	QCOMPARE (Util::GetPersistentData ("key", Proxy_), QVariant { QString { "from B" } });
	// The first storage has no such key, so the search goes on to the second.
	QCOMPARE (Util::GetPersistentData ("only-a", Proxy_), QVariant { QString { "a only" } });
	QVERIFY (!Util::GetPersistentData ("missing", Proxy_).isValid ());

	// An unavailable storage is passed over even though it still holds "from B".
	First_->Available_ = false;
	QCOMPARE (Util::GetPersistentData ("key", Proxy_), QVariant { QString { "from a" } });
}

void PasswordsTest::saveWritesEveryStorage ()
{
	Util::SavePassword ("secret", QString::fromUtf8 ("ключ"), Proxy_);
	// Storages are keyed by bytes: the four Cyrillic letters become eight bytes of UTF-8.
	const auto& utf8 = QString::fromUtf8 ("ключ").toUtf8 ();
	QCOMPARE (First_->GetStorage ().Values_.value (utf8), QVariant { QString { "secret" } });
	QCOMPARE (Second_->GetStorage ().Values_.value (utf8), QVariant { QString { "secret" } });
}

void PasswordsTest::noStoragePlugin ()
{
	const auto bare = TestSupport::FakeCoreProxy::Make ();
	QVERIFY (!Util::GetPersistentData ("key", bare).isValid ());
	Util::SavePassword ("secret", "key", bare);

	SeenDialog seen;
	AnswerNextDialog ("typed", &seen);
	// Comes from the lookup that finds no value; the dialog is then used as the fallback.
	QTest::ignoreMessage (QtWarningMsg,
			"QString Velnor::Util::{anonymous}::GetPasswordHelper(const QByteArray&, const ICoreProxy_ptr&) invalid result for key \"key\"");
	QCOMPARE (Util::GetPassword ("key", "Password for key", bare), QString { "typed" });
	QVERIFY (seen.Shown_);
}

void PasswordsTest::storedForms_data ()
{
	QTest::addColumn<QVariant> ("stored");
	QTest::addColumn<QString> ("password");
	QTest::addColumn<bool> ("asks");
	QTest::addColumn<QString> ("warning");

	QTest::newRow ("string") << QVariant { QString { "pw" } } << "pw" << false << QString {};
	// An empty but non-null string is a value, so the user isn't asked.
	QTest::newRow ("empty string counts as stored") << QVariant { QString { "" } } << "" << false << QString {};
	QTest::newRow ("string list") << QVariant { QStringList { "one", "two" } } << "one" << false << QString {};
	// Only the first element is used, converted to a string: 42 gives "42".
	QTest::newRow ("variant list") << QVariant { QVariantList { 42, "x" } } << "42" << false << QString {};
	// There is no first element to take, so the user is asked.
	QTest::newRow ("empty list") << QVariant { QStringList {} } << "typed" << true << QString {};
	// Unlike the 42 inside a list, a bare integer isn't converted; it is reported and the user is
	// asked.
	QTest::newRow ("integer") << QVariant { 7 } << "typed" << true
			<< "QString Velnor::Util::{anonymous}::GetPasswordHelper(const QByteArray&, const ICoreProxy_ptr&) unknown result type QVariant::int for key \"key\"";
}

void PasswordsTest::storedForms ()
{
	QFETCH (QVariant, stored);
	QFETCH (QString, password);
	QFETCH (bool, asks);
	QFETCH (QString, warning);

	First_->GetStorage ().Values_ ["key"] = stored;

	SeenDialog seen;
	if (asks)
		AnswerNextDialog ("typed", &seen);
	if (!warning.isEmpty ())
		QTest::ignoreMessage (QtWarningMsg, qPrintable (warning));

	const auto& result = Util::GetPassword ("key", "Password", Proxy_);
	QCOMPARE (result, password);
	// QString compares null and empty as equal, so this has to be checked separately.
	QVERIFY (!result.isNull ());
	QCOMPARE (seen.Shown_, asks);
}

void PasswordsTest::syncDialog_data ()
{
	QTest::addColumn<QString> ("answer");
	QTest::addColumn<bool> ("stored");

	QTest::newRow ("accepted") << "secret" << true;
	QTest::newRow ("accepted empty") << "" << true;
	QTest::newRow ("cancelled") << QString {} << false;
}

void PasswordsTest::syncDialog ()
{
	QFETCH (QString, answer);
	QFETCH (bool, stored);

	SeenDialog seen;
	// Must come before GetPassword(), which returns only after the dialog closes; the timer fires
	// inside the dialog's event loop.
	AnswerNextDialog (answer, &seen);
	QTest::ignoreMessage (QtWarningMsg, "QString Velnor::Util::{anonymous}::GetPasswordHelper(const QByteArray&, const ICoreProxy_ptr&) invalid result for key \"key\"");
	const auto& result = Util::GetPassword ("key", "Enter the password", Proxy_);

	QVERIFY (seen.Shown_);
	QCOMPARE (seen.Title_, QString { "Velnor" });
	QCOMPARE (seen.Label_, QString { "Enter the password" });
	QCOMPARE (seen.Echo_, QLineEdit::Password);

	QCOMPARE (result, answer);
	// Tells "accepted empty" from "cancelled", which the comparison above treats as equal.
	QCOMPARE (result.isNull (), answer.isNull ());
	// An accepted empty password is written to both storages too; a cancelled one to neither.
	QCOMPARE (First_->GetStorage ().Values_.contains ("key"), stored);
	QCOMPARE (Second_->GetStorage ().Values_.contains ("key"), stored);
	if (stored)
		QCOMPARE (First_->GetStorage ().Values_.value ("key"), QVariant { answer });
}

void PasswordsTest::syncIgnoresStoredWhenAsked ()
{
	First_->GetStorage ().Values_ ["key"] = QString { "old" };

	SeenDialog seen;
	AnswerNextDialog ("new", &seen);
	// The last argument skips the stored value; the answer then overwrites "old".
	QCOMPARE (Util::GetPassword ("key", "Password", Proxy_, false), QString { "new" });
	QVERIFY (seen.Shown_);
	QCOMPARE (First_->GetStorage ().Values_.value ("key"), QVariant { QString { "new" } });
}

void PasswordsTest::asyncStored ()
{
	First_->GetStorage ().Values_ ["key"] = QString { "stored" };

	QStringList log;
	Util::GetPassword ("key", "Password", Proxy_,
			{ [&log] { log << "left"; }, [&log] (const QString& pw) { log << "right:" + pw; } });
	// Checked with no event loop run in between: a stored password is reported before the call
	// returns.
	QCOMPARE (log, QStringList { "right:stored" });
	QVERIFY (!FindDialog ());
}

void PasswordsTest::asyncDialog_data ()
{
	QTest::addColumn<QString> ("answer");
	QTest::addColumn<QString> ("outcome");

	QTest::newRow ("accepted") << "secret" << "right:secret";
	// Here an empty answer ends in the left continuation, while the synchronous form accepts and
	// saves it.
	QTest::newRow ("accepted empty") << "" << "left";
	QTest::newRow ("rejected") << QString {} << "left";
}

void PasswordsTest::asyncDialog ()
{
	QFETCH (QString, answer);
	QFETCH (QString, outcome);

	First_->GetStorage ().Values_ ["key"] = QString { "ignored" };

	QStringList log;
	Util::GetPassword ("key", "Password", Proxy_,
			{ [&log] { log << "left"; }, [&log] (const QString& pw) { log << "right:" + pw; } },
			nullptr,
			false);
	// Neither continuation runs before the dialog is answered.
	QVERIFY (log.isEmpty ());

	const QPointer<QInputDialog> dialog = FindDialog ();
	QVERIFY (dialog);
	QCOMPARE (dialog->windowTitle (), QString { "Velnor" });
	QCOMPARE (dialog->textEchoMode (), QLineEdit::Password);
	QVERIFY (!dialog->isModal ());

	SeenDialog seen;
	AnswerNextDialog (answer, &seen);
	// Runs the event loop until the timer has answered; the continuation runs while the dialog is
	// being closed, so log is ready right after.
	QTRY_VERIFY (seen.Shown_);
	QCOMPARE (log, QStringList { outcome });

	// Nothing is stored by the asynchronous form; the dialog deletes itself.
	QCOMPARE (First_->GetStorage ().Values_.value ("key"), QVariant { QString { "ignored" } });
	// Catches a write under another key too, which the value check would miss.
	QCOMPARE (First_->GetStorage ().SetCount_, 0);
	Flush ();
	QVERIFY (!dialog);
}

void PasswordsTest::asyncDependerDestroyed ()
{
	QStringList log;
	auto depender = std::make_unique<QObject> ();
	// What the continuations hold (code of a module, say) goes with the depender.
	auto held = std::make_shared<int> (0);
	const std::weak_ptr<int> heldWatch = held;
	QTest::ignoreMessage (QtWarningMsg, "QString Velnor::Util::{anonymous}::GetPasswordHelper(const QByteArray&, const ICoreProxy_ptr&) invalid result for key \"key\"");
	Util::GetPassword ("key", "Password", Proxy_,
			{ [&log, held] { log << "left"; }, [&log, held] (const QString&) { log << "right"; } },
			depender.get ());
	// From here only the two continuations own the value, so its end shows when they are
	// destroyed.
	held.reset ();
	QVERIFY (!heldWatch.expired ());

	const QPointer<QInputDialog> dialog = FindDialog ();
	QVERIFY (dialog);
	depender.reset ();
	// Gone from the screen at once, not only at its deferred deletion, and the caller's
	// continuations released before any event is processed.
	QVERIFY (!dialog->isVisible ());
	QVERIFY (heldWatch.expired ());
	Flush ();
	QVERIFY (!dialog);
	QVERIFY (log.isEmpty ());
}

void PasswordsTest::asyncDependerDestroyedThenAnswered_data ()
{
	QTest::addColumn<QString> ("answer");

	QTest::newRow ("accepted") << "secret";
	QTest::newRow ("accepted empty") << "";
	QTest::newRow ("rejected") << QString {};
}

// The dialog is answered after the depender died but before the dialog's own deletion.
void PasswordsTest::asyncDependerDestroyedThenAnswered ()
{
	QFETCH (QString, answer);

	QStringList log;
	auto depender = std::make_unique<QObject> ();
	Util::GetPassword ("key", "Password", Proxy_,
			{ [&log] { log << "left"; }, [&log] (const QString&) { log << "right"; } },
			depender.get (),
			false);

	const QPointer<QInputDialog> dialog = FindDialog ();
	QVERIFY (dialog);
	depender.reset ();
	// The object still exists because its deletion is deferred, so it can receive an answer.
	QVERIFY (dialog);
	// Answered directly, since AnswerNextDialog() finds only visible dialogs.
	if (answer.isNull ())
		dialog->reject ();
	else
	{
		dialog->setTextValue (answer);
		dialog->accept ();
	}
	Flush ();
	QVERIFY (!dialog);
	QVERIFY (log.isEmpty ());
}

// The dialogs are widgets and need a QApplication, which the guiless variant of the macro doesn't
// create.
QTEST_MAIN (PasswordsTest)

#include "passwordstest.moc"
