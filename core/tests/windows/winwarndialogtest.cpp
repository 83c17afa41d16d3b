/*
 * Plays whole program starts against WinWarnDialog and checks what the user's answer leaves in the
 * settings store. RunStart performs one start on a named store, answers the modal box from a
 * callback and returns what it saw as a Start. Two starts on one store show whether the first
 * answer was remembered, so unrelated cases use different store names.
 */
#include <QtTest>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <tests/support/homesettingsmanager.h>
#include <tests/support/modalanswerer.h>
#include <windows/winwarndialog.h>

using namespace Velnor;

namespace
{
	struct Start
	{
		bool Shown_ = false;
		// True only if an explicit false was stored while the box was still open; a missing value
		// does not count.
		bool StoredWhileShown_ = false;
		QVariant StoredAfter_;
		bool Deleted_ = false;
	};

	// Reads the store through its own QSettings instead of the manager under test. An invalid
	// QVariant means that the key was never written.
	QVariant Stored (const QString& store)
	{
		return QSettings { "VelnorTest", store }.value ("Win32UserAgreed");
	}

	// One start of the program with its own settings manager over the store.
	Start RunStart (const QString& store, const std::function<void (QMessageBox*)>& answer, bool warns = true)
	{
		Start result;
		{
			TestSupport::HomeSettingsManager settings { store };
			// Has to be queued before the dialog is created, because the box opens and is answered
			// during construction.
			const auto answerer = TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto box = qobject_cast<QMessageBox*> (modal);
						QVERIFY (box);
						result.Shown_ = true;
						QCOMPARE (box->windowTitle (), QString { "Velnor" });
						QVERIFY (box->text ().startsWith ("Seems like you are running Microsoft Windows.\n\n"));
						QVERIFY (box->text ().endsWith ("so that it won't pop up again next time you run Velnor."));
						QCOMPARE (box->standardButtons (), QMessageBox::Ok | QMessageBox::Cancel);
						QVERIFY (!box->defaultButton ());
						settings.FlushPendingWrites ();
						result.StoredWhileShown_ = Stored (store).isValid () && !Stored (store).toBool ();
						answer (box);
					});
			QPointer<WinWarnDialog> dialog = new WinWarnDialog { settings, warns };
			// If no box came up, the answerer is still waiting and would catch the modal of a
			// later start. Deleting a null pointer does nothing.
			delete answerer.data ();
			// No event loop runs here, so a pending deleteLater has to be carried out by hand
			// before the QPointer can tell whether the dialog is gone.
			QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
			result.Deleted_ = !dialog;
		}
		// Read after the settings manager's scope has ended, so that anything it writes while
		// being destroyed counts too.
		result.StoredAfter_ = Stored (store);
		return result;
	}
}

class WinWarnDialogTest : public QObject
{
	Q_OBJECT
private slots:
	// Elsewhere than on Windows nothing is shown and nothing is stored.
	void notOnWindows ()
	{
		QVERIFY (!WinWarnDialog::IsWindowsBuild ());
		const auto& start = RunStart ("notwindows", [] (QMessageBox *box) { box->button (QMessageBox::Cancel)->click (); }, false);
		QVERIFY (!start.Shown_);
		QVERIFY (start.Deleted_);
		QVERIFY (!start.StoredAfter_.isValid ());
	}

	// The box comes back until the user acknowledges it with Cancel, Escape or closing it.
	void answers_data ()
	{
		QTest::addColumn<QString> ("answer");
		QTest::addColumn<bool> ("agreed");

		QTest::newRow ("ok") << "ok" << false;
		QTest::newRow ("cancel") << "cancel" << true;
		QTest::newRow ("escape") << "escape" << true;
		QTest::newRow ("close") << "close" << true;
	}

	void answers ()
	{
		QFETCH (QString, answer);
		QFETCH (bool, agreed);

		const auto respond = [answer] (QMessageBox *box)
		{
			if (answer == "ok")
				box->button (QMessageBox::Ok)->click ();
			else if (answer == "cancel")
				box->button (QMessageBox::Cancel)->click ();
			else if (answer == "escape")
				QTest::keyClick (box, Qt::Key_Escape);
			else
				box->close ();
		};

		const auto& store = "answers-" + answer;
		const auto& first = RunStart (store, respond);
		QVERIFY (first.Shown_);
		QVERIFY (first.Deleted_);
		QVERIFY (first.StoredWhileShown_);
		QCOMPARE (first.StoredAfter_.toBool (), agreed);

		// This start answers OK if asked. After "ok" the box must return and the value stay false;
		// after "cancel" it must stay away and the value stay true.
		const auto& second = RunStart (store, [] (QMessageBox *box) { box->button (QMessageBox::Ok)->click (); });
		QCOMPARE (second.Shown_, !agreed);
		QCOMPARE (second.StoredAfter_.toBool (), agreed);
	}
};

QTEST_MAIN (WinWarnDialogTest)
#include "winwarndialogtest.moc"
