/*
 * Checks the tree of known fingerprints that FPManager builds from a libotr user state, and the
 * deletions made through it. Each test builds a World of its own: a private chat between Alice and
 * Bob, with made-up fingerprints added straight to the user state. The model shows them only after
 * a reload, so a test has to call Refresh or scheduleReload before it looks at rows. A deletion is
 * checked in the model, in the user state and in the fingerprints file, which is written because
 * World connects fingerprintsChanged to the handler.
 */
#include <QtTest>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <plugins/tolvek/vossic/fpmanager.h>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/otrpair.h>
#include <util/sys/paths.h>
extern "C"
{
#include <libotr/context.h>
#include <libotr/privkey.h>
}

using namespace Velnor;
using namespace Velnor::TestSupport;
using namespace Velnor::Tolvek::Vossic;

namespace
{
	const char * const Alice = "alice@example.net";
	const char * const Work = "alice@work.example";

	QByteArray FakeFingerprint (char fill)
	{
		return QByteArray (20, fill);
	}

	// Looks up the master context, which holds the contact's list of fingerprints. With add false
	// a missing context gives null and the state stays as it is, so counting does not create
	// contacts.
	ConnContext* Context (OtrlUserState us, const char *user, const char *account, bool add)
	{
		return otrl_context_find (us, user, account, "xmpp", OTRL_INSTAG_MASTER, add, nullptr, nullptr, nullptr);
	}

	void AddFingerprint (OtrlUserState us, const char *user, const char *account, QByteArray fp)
	{
		// The 1 asks libotr to add the fingerprint if the contact does not have it yet. libotr
		// copies the 20 bytes, so the array may go afterwards.
		otrl_context_find_fingerprint (Context (us, user, account, true),
				reinterpret_cast<unsigned char*> (fp.data ()), 1, nullptr);
	}

	int CountFingerprints (OtrlUserState us, const char *user, const char *account)
	{
		const auto context = Context (us, user, account, false);
		int count = 0;
		for (auto fp = context ? context->fingerprint_root.next : nullptr; fp; fp = fp->next)
			++count;
		return count;
	}

	/** Alice in a private chat with Bob (two fingerprints), Dave (two), Eve (none), and a
	 * second account that only has a context of a contact the host does not know.
	 */
	struct World
	{
		OtrPair P_;
		std::unique_ptr<FPManager> M_;
		OtrlUserState Us_ = nullptr;

		bool Build ()
		{
			// The key exchange leaves Bob's real fingerprint in Alice's state; with the made-up
			// one added below he has two.
			if (!P_.StartPrivate ())
				return false;
			Us_ = P_.Alice_->H_->GetUserState ();
			const auto account = P_.A_->GetAccounts ().first ();
			P_.A_->AddEntry (account, Tolvek::EntryKindContact, "Dave", "dave@example.org");
			P_.A_->AddEntry (account, Tolvek::EntryKindContact, "Eve", "eve@example.org");
			const auto work = P_.A_->AddAccount (qobject_cast<FakeImProtocol*> (account->OwningProtocol ()),
					"Work", Work);
			Q_UNUSED (work)

			AddFingerprint (Us_, "bob@example.org", Alice, FakeFingerprint ('\x11'));
			AddFingerprint (Us_, "dave@example.org", Alice, FakeFingerprint ('\x22'));
			AddFingerprint (Us_, "dave@example.org", Alice, FakeFingerprint ('\x33'));
			// A context without a fingerprint: Eve is to be listed with a count of 0.
			Context (Us_, "eve@example.org", Alice, true);
			// Two strays that get no row: ghost is no contact of the Work account, and stranger is
			// no account of the host. Each reload warns about both.
			AddFingerprint (Us_, "ghost@example.org", Work, FakeFingerprint ('\x44'));
			AddFingerprint (Us_, "someone@example.org", "stranger@example.net", FakeFingerprint ('\x55'));

			M_ = std::make_unique<FPManager> (Us_, P_.A_->GetProxy ());
			QObject::connect (M_.get (), &FPManager::fingerprintsChanged,
					P_.Alice_->H_.get (), &OtrHandler::writeFingerprints);
			return true;
		}

		void Refresh ()
		{
			// The messages have to be announced before the reload. QTest also fails a test when an
			// announced message does not come, so each of the three is checked here.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no entry for.*ghost@example.org" });
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no account for.*stranger@example.net" });
			QTest::ignoreMessage (QtDebugMsg, QRegularExpression { "reloaded" });
			M_->customButtonPressed ("KnownFPs", "refresh", -1);
		}

		QStandardItemModel* Model () const
		{
			return qobject_cast<QStandardItemModel*> (M_->GetModel ());
		}

		// Searches the top level only, where the accounts are. Two rows of the same name give null
		// as well, so an account listed twice makes the tests fail.
		QStandardItem* Account (const QString& name) const
		{
			const auto found = Model ()->findItems (name);
			return found.size () == 1 ? found.first () : nullptr;
		}

		QStandardItem* Entry (const QString& name) const
		{
			const auto account = Account (Alice);
			for (int i = 0; account && i < account->rowCount (); ++i)
				if (account->child (i)->text () == name)
					return account->child (i);
			return nullptr;
		}

		// Reads the file that Alice's handler writes into a fresh state, so that the count cannot
		// come from memory.
		int FileFingerprints (const char *user, const char *account) const
		{
			const auto us = otrl_userstate_create ();
			const auto& path = Util::CreateIfNotExists ("tolvek/otr-alice/").absoluteFilePath ("fingerprints");
			otrl_privkey_read_fingerprints (us, QFile::encodeName (path).constData (), nullptr, nullptr);
			const auto count = CountFingerprints (us, user, account);
			otrl_userstate_free (us);
			return count;
		}
	};
}

class FPManagerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// libotr has to be initialised before its other functions are called.
		OTRL_INIT;
	}

	void listsEveryKnownFingerprint ()
	{
		World w;
		QVERIFY (w.Build ());
		QCOMPARE (w.Model ()->rowCount (), 0);
		QCOMPARE (w.Model ()->columnCount (), 0);

		w.Refresh ();
		QCOMPARE (w.Model ()->columnCount (), 3);
		QCOMPARE (w.Model ()->horizontalHeaderItem (2)->text (), QString { "Keys count" });
		QCOMPARE (w.Model ()->rowCount (), 2);
		const auto work = w.Account ("Work");
		QVERIFY (work);
		// Work is listed because the host has the account; its only context belongs to a contact
		// the host does not know.
		QCOMPARE (work->rowCount (), 0);
		// The kinds are 0 for an account, 1 for a contact and 2 for a fingerprint.
		QCOMPARE (work->data (FPManager::KindRole).toInt (), 0);

		// Bob has a master context and one of his instance: one row.
		const auto account = w.Account (Alice);
		QCOMPARE (account->rowCount (), 3);
		struct Expected { QString Name_; QString Id_; int Count_; };
		for (const auto& e : { Expected { "Bob", "bob@example.org", 2 },
				Expected { "Dave", "dave@example.org", 2 }, Expected { "Eve", "eve@example.org", 0 } })
		{
			const auto entry = w.Entry (e.Name_);
			QVERIFY2 (entry, qPrintable (e.Name_));
			const auto row = entry->row ();
			QCOMPARE (account->child (row, 1)->text (), e.Id_);
			QCOMPARE (account->child (row, 2)->text (), QString::number (e.Count_));
			QCOMPARE (entry->rowCount (), e.Count_);
			// The ids are in all three cells of the row, so an index from whichever column
			// identifies the contact.
			for (int col = 0; col < 3; ++col)
			{
				const auto cell = account->child (row, col);
				QCOMPARE (cell->data (FPManager::KindRole).toInt (), 1);
				QCOMPARE (cell->data (FPManager::EntryIdRole).toString (), e.Id_);
				QCOMPARE (cell->data (FPManager::AccountIdRole).toString (), QString { Alice });
				QCOMPARE (cell->data (FPManager::ProtocolIdRole).toString (), QString { "xmpp" });
				QVERIFY (!cell->isEditable ());
			}
		}

		const auto dave = w.Entry ("Dave");
		const auto fp = dave->child (0);
		QCOMPARE (fp->data (FPManager::KindRole).toInt (), 2);
		// Dave's two fingerprints may come in either order, so the text is compared with the bytes
		// found. Twenty bytes give 40 hex digits, shown as five groups of eight.
		const auto raw = fp->data (FPManager::FingerprintRole).toByteArray ();
		QVERIFY (raw == FakeFingerprint ('\x22') || raw == FakeFingerprint ('\x33'));
		QCOMPARE (fp->text (), raw.startsWith ('\x22') ?
				QString { "22222222 22222222 22222222 22222222 22222222" } :
				QString { "33333333 33333333 33333333 33333333 33333333" });
		QCOMPARE (fp->data (Qt::FontRole).value<QFont> ().family (), QString { "Monospace" });

		// A button it does not know does nothing.
		QSignalSpy resets { w.Model (), &QAbstractItemModel::modelReset };
		w.M_->customButtonPressed ("KnownFPs", "generate", 0);
		QCOMPARE (resets.size (), 0);
	}

	void scheduledReloadsCoalesce ()
	{
		World w;
		QVERIFY (w.Build ());
		QSignalSpy resets { w.Model (), &QAbstractItemModel::modelReset };
		// Each message is announced once, as the three calls below are to end in a single reload.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no entry for" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no account for" });
		QTest::ignoreMessage (QtDebugMsg, QRegularExpression { "reloaded" });
		w.M_->scheduleReload ();
		w.M_->scheduleReload ();
		w.M_->scheduleReload ();
		// Nothing is reloaded within the calls themselves; the reload comes from the event loop,
		// which the wait below runs.
		QCOMPARE (resets.size (), 0);
		QTRY_VERIFY_WITH_TIMEOUT (!w.M_->IsReloadScheduled (), 10000);
		QCOMPARE (resets.size (), 1);
		QCOMPARE (w.Model ()->rowCount (), 2);
	}

	void deletion_data ()
	{
		QTest::addColumn<QString> ("what");
		QTest::addColumn<bool> ("yes");
		QTest::addColumn<int> ("asked");
		QTest::addColumn<int> ("bob");
		QTest::addColumn<int> ("dave");

		// The numbers are the count named in the question and what Bob and Dave have left of their
		// two each. Deleting Alice's account asks about 2 + 2 + 0 = 4, as Eve has none, and leaves
		// 0 and 0.
		QTest::newRow ("one fingerprint") << "dave's first" << true << 1 << 2 << 1;
		QTest::newRow ("a contact") << "Dave" << true << 2 << 2 << 0;
		QTest::newRow ("an account") << Alice << true << 4 << 0 << 0;
		QTest::newRow ("the active fingerprint") << "bob's active" << true << 1 << 1 << 2;
		QTest::newRow ("answered No") << "Dave" << false << 2 << 2 << 2;
		// The stray fingerprint of this account has no row, so the question speaks of 0 and the
		// fingerprint stays in the file.
		QTest::newRow ("an account without contacts") << "Work" << true << 0 << 2 << 2;
	}

	void deletion ()
	{
		QFETCH (QString, what);
		QFETCH (bool, yes);
		QFETCH (int, asked);
		QFETCH (int, bob);
		QFETCH (int, dave);

		World w;
		QVERIFY (w.Build ());
		w.Refresh ();

		const auto bobCtx = Context (w.Us_, "bob@example.org", Alice, false);
		QModelIndex index;
		if (what == "dave's first")
			index = w.Entry ("Dave")->child (0)->index ();
		else if (what == "bob's active")
		{
			// The active fingerprint is known to the context of Bob's instance that runs the chat,
			// not to the master, hence recent_child.
			const auto bobItem = w.Entry ("Bob");
			const QByteArray active { reinterpret_cast<const char*> (bobCtx->recent_child->active_fingerprint->fingerprint), 20 };
			for (int i = 0; i < bobItem->rowCount (); ++i)
				if (bobItem->child (i)->data (FPManager::FingerprintRole).toByteArray () == active)
					index = bobItem->child (i)->index ();
		}
		else if (w.Entry (what))
			index = w.Entry (what)->index ();
		else
			index = w.Account (what)->index ();
		QVERIFY (index.isValid ());

		QSignalSpy changed { w.M_.get (), &FPManager::fingerprintsChanged };
		QString question;
		// Arranged before removeRequested, which asks its question in a modal box.
		AnswerNextModal ([&] (QWidget *widget)
				{
					const auto box = qobject_cast<QMessageBox*> (widget);
					question = box->text ();
					box->button (yes ? QMessageBox::Yes : QMessageBox::No)->click ();
				});
		w.M_->removeRequested ("KnownFPs", { index });
		QCOMPARE (question, QString { "Are you sure you want to delete %1 fingerprint(s)?" }.arg (asked));
		QCOMPARE (changed.size (), yes ? 1 : 0);

		QCOMPARE (CountFingerprints (w.Us_, "bob@example.org", Alice), bob);
		QCOMPARE (CountFingerprints (w.Us_, "dave@example.org", Alice), dave);
		QCOMPARE (w.Entry ("Bob") ? w.Entry ("Bob")->rowCount () : 0, bob);
		QCOMPARE (w.Entry ("Dave") ? w.Entry ("Dave")->rowCount () : 0, dave);
		// A contact whose last fingerprint was deleted loses its row. Eve, who had none from the
		// start, keeps hers, and so do both accounts.
		QCOMPARE (static_cast<bool> (w.Entry ("Dave")), dave > 0);
		QVERIFY (w.Entry ("Eve"));
		QVERIFY (w.Account (Alice));
		QVERIFY (w.Account ("Work"));
		if (yes)
		{
			QCOMPARE (w.FileFingerprints ("bob@example.org", Alice), bob);
			QCOMPARE (w.FileFingerprints ("dave@example.org", Alice), dave);
			// What the tree does not show must still survive the rewriting of the file.
			QCOMPARE (w.FileFingerprints ("ghost@example.org", Work), 1);
		}

		// Deleting the fingerprint that a chat runs on ends the private chat; deleting others or
		// answering No leaves it encrypted.
		const bool ended = what == "bob's active" || what == Alice;
		bool encrypted = false;
		// libotr keeps the instances of a contact right behind their master in the list, each
		// pointing to it through m_context. The loop thus covers Bob's contexts and stops at the
		// next contact.
		for (auto c = bobCtx; c && c->m_context == bobCtx; c = c->next)
			encrypted = encrypted || c->msgstate == OTRL_MSGSTATE_ENCRYPTED;
		QCOMPARE (encrypted, !ended);
	}
};

QTEST_MAIN (FPManagerTest)
#include "fpmanagertest.moc"
