/*
 * Drives a PrivKeyManager against a fake host and real libotr keys, checking its table, its
 * signals and the stored keys. A test builds a World, calls Refresh to fill the model, then
 * presses a button or removes rows, with a timer answering the modal question. The user state is
 * shared by the manager, Alice's handler and the tests, so fingerprints read straight from libotr
 * serve as the expected values. Saving happens only through the connected handler, and the saved
 * file is read back separately.
 */
#include <QtTest>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <plugins/tolvek/vossic/privkeymanager.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/otrpair.h>
#include <util/sys/paths.h>
extern "C"
{
#include <libotr/privkey.h>
}

using namespace Velnor;
using namespace Velnor::TestSupport;
using namespace Velnor::Tolvek::Vossic;

namespace
{
	// An account without a key gives an empty string, which the tests below read as "no key".
	QString KeyFingerprint (OtrlUserState us, const char *account, const char *protocol)
	{
		char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		return otrl_privkey_fingerprint (us, fpr, account, protocol) ? QString::fromLatin1 (fpr) : QString {};
	}

	/** Alice's handler with the test keys (Alice's and Bob's: Bob is no account of
	 * her host), a second account "Work" without a key and one without a protocol.
	 */
	struct World
	{
		OtrPair P_;
		// Borrowed from Alice's handler, not owned here: it must not be freed.
		OtrlUserState Us_;
		// Declared last, so it is destroyed before P_, whose handler supplied its user state.
		std::unique_ptr<PrivKeyManager> M_;

		World ()
		{
			Us_ = P_.Alice_->H_->GetUserState ();
			const auto account = P_.A_->GetAccounts ().first ();
			// The account shares the protocol of the first one, so its key is looked up under
			// "xmpp" as well.
			P_.A_->AddAccount (qobject_cast<FakeImProtocol*> (account->OwningProtocol ()), "Work", "alice@work.example");
			P_.A_->AddAccount (nullptr, "Broken", "broken@example.net");
			M_ = std::make_unique<PrivKeyManager> (Us_, P_.A_->GetProxy ());
			// Without this connection a deletion would change only the user state, and
			// FileFingerprint would still find the old key in the file.
			QObject::connect (M_.get (), &PrivKeyManager::keysChanged, P_.Alice_->H_.get (), &OtrHandler::writeKeys);
		}

		// The account without a protocol causes a warning on a reload. ignoreMessage both silences
		// it and demands it: the test fails if the warning does not come.
		void Refresh ()
		{
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no protocol for.*broken@example.net" });
			M_->customButtonPressed ("PrivKeys", "refresh", -1);
		}

		QStandardItemModel* Model () const
		{
			return qobject_cast<QStandardItemModel*> (M_->GetModel ());
		}

		// Searches the first column for an exact match. A missing name and a duplicated one both
		// give -1, so a valid row also proves that the name is listed once.
		int Row (const QString& name) const
		{
			const auto found = Model ()->findItems (name);
			return found.size () == 1 ? found.first ()->row () : -1;
		}

		// "no row" keeps a missing account apart from a listed one without a key, whose cell is
		// empty.
		QString KeyCell (const QString& name) const
		{
			const auto row = Row (name);
			return row < 0 ? "no row" : Model ()->item (row, 1)->text ();
		}

		// Loads the file into a fresh user state, so the answer shows what was saved and not what
		// Us_ holds in memory. A file that cannot be opened leaves that state empty and gives an
		// empty string.
		QString FileFingerprint (const char *account, const char *protocol) const
		{
			const auto us = otrl_userstate_create ();
			const auto& path = Util::CreateIfNotExists ("tolvek/otr-alice/").absoluteFilePath ("privkey");
			otrl_privkey_read (us, QFile::encodeName (path).constData ());
			const auto& fpr = KeyFingerprint (us, account, protocol);
			otrl_userstate_free (us);
			return fpr;
		}
	};

	// Stores the box's text before clicking, as the click ends the dialog. The string must outlive
	// the answerer, and it stays empty if no box appears, which is how callers detect that nothing
	// was asked. Deleting the returned QPointer is harmless once the timer is gone.
	QPointer<QTimer> Answer (QMessageBox::StandardButton button, QString *text)
	{
		return AnswerNextModal ([=] (QWidget *w)
				{
					const auto box = qobject_cast<QMessageBox*> (w);
					*text = box->text ();
					box->button (button)->click ();
				});
	}
}

class PrivKeyManagerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// libotr has to be initialised before its other functions are used.
		OTRL_INIT;
	}

	void listsTheHostAccounts ()
	{
		World w;
		// Building the manager does not fill the model: that takes a refresh.
		QCOMPARE (w.Model ()->rowCount (), 0);
		QCOMPARE (w.Model ()->columnCount (), 0);
		w.Refresh ();
		QCOMPARE (w.Model ()->columnCount (), 2);
		QCOMPARE (w.Model ()->horizontalHeaderItem (1)->text (), QString { "Private key" });
		// Bob's key belongs to no account of this host; the account without protocol gets no row.
		QCOMPARE (w.Model ()->rowCount (), 2);
		const auto alice = w.Row ("alice@example.net");
		QVERIFY (alice >= 0);
		QCOMPARE (w.KeyCell ("alice@example.net"), KeyFingerprint (w.Us_, "alice@example.net", "xmpp"));
		// Guards the comparison above, which two empty strings would also pass.
		QVERIFY (!w.KeyCell ("alice@example.net").isEmpty ());
		QCOMPARE (w.KeyCell ("Work"), QString {});
		// Both cells must carry the identifiers, since a selection may hand over either one:
		// deletion_data removes a key through column 1.
		for (int col = 0; col < 2; ++col)
		{
			const auto item = w.Model ()->item (alice, col);
			QCOMPARE (item->data (PrivKeyManager::AccountIdRole).toByteArray (), QByteArray { "alice@example.net" });
			QCOMPARE (item->data (PrivKeyManager::ProtocolIdRole).toByteArray (), QByteArray { "xmpp" });
			QVERIFY (!item->isEditable ());
		}
		QCOMPARE (w.Model ()->item (alice, 1)->data (Qt::FontRole).value<QFont> ().family (), QString { "Monospace" });
	}

	void generate_data ()
	{
		QTest::addColumn<QString> ("account");
		QTest::addColumn<bool> ("asked");
		QTest::addColumn<bool> ("yes");
		QTest::addColumn<bool> ("requested");

		// The empty name is turned into row -1 by generate ().
		QTest::newRow ("no row") << QString {} << false << false << false;
		QTest::newRow ("without a key") << "Work" << false << false << true;
		QTest::newRow ("with a key, Yes") << "alice@example.net" << true << true << true;
		QTest::newRow ("with a key, No") << "alice@example.net" << true << false << false;
	}

	void generate ()
	{
		QFETCH (QString, account);
		QFETCH (bool, asked);
		QFETCH (bool, yes);
		QFETCH (bool, requested);

		// A new World for each data row, so that no row sees the keys or signals of another.
		World w;
		w.Refresh ();
		QSignalSpy spy { w.M_.get (), &PrivKeyManager::keysGenerationRequested };
		QString question;
		const auto answerer = Answer (yes ? QMessageBox::Yes : QMessageBox::No, &question);
		const auto row = account.isEmpty () ? -1 : w.Row (account);
		w.M_->customButtonPressed ("PrivKeys", "generate", row);
		// The row count is one past the last row: with two rows this is row 2. Like -1 it must
		// neither ask nor request anything, so the spy's expected size still counts the first
		// press alone.
		w.M_->customButtonPressed ("PrivKeys", "generate", w.Model ()->rowCount ());
		QCOMPARE (question.isEmpty (), !asked);
		if (asked)
			QCOMPARE (question, QString { "Account <em>alice@example.net</em> already has a private key, "
					"do you want to generate a new one?" });
		QCOMPARE (spy.size (), requested ? 1 : 0);
		if (requested)
		{
			const auto expected = account == "Work" ? "alice@work.example" : "alice@example.net";
			QCOMPARE (spy.first (), (QVariantList { expected, "xmpp" }));
		}
		delete answerer;
	}

	void generatedKeyReloadsTheList ()
	{
		World w;
		w.Refresh ();
		// The two connections close the loop: the request starts the handler's generation, and its
		// privKeysChanged makes the manager reload the row.
		QObject::connect (w.M_.get (), &PrivKeyManager::keysGenerationRequested,
				w.P_.Alice_->H_.get (), &OtrHandler::generateKeys);
		QObject::connect (w.P_.Alice_->H_.get (), &OtrHandler::privKeysChanged,
				w.M_.get (), &PrivKeyManager::reloadAll);
		// Widgets that are not message boxes are left alone.
		const auto boxes = AnswerEveryModal ([] (QWidget *widget)
				{
					if (const auto box = qobject_cast<QMessageBox*> (widget))
						box->button (QMessageBox::Ok)->click ();
				});
		// Expected from the reload after generation, so it is registered before the button is
		// pressed.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no protocol for" });
		w.M_->customButtonPressed ("PrivKeys", "generate", w.Row ("Work"));
		// Generating a key can be slow, so the cell is polled, with events processed in between,
		// for up to 240000 ms, or four minutes.
		QTRY_VERIFY_WITH_TIMEOUT (!w.KeyCell ("Work").isEmpty (), 240000);
		QCOMPARE (w.KeyCell ("Work"), KeyFingerprint (w.Us_, "alice@work.example", "xmpp"));
	}

	void deletion_data ()
	{
		// "asked" holds the exact question expected. An empty string means that no box may appear.
		QTest::addColumn<QStringList> ("rows");
		QTest::addColumn<int> ("column");
		QTest::addColumn<bool> ("yes");
		QTest::addColumn<QString> ("asked");
		QTest::addColumn<bool> ("aliceKeyLeft");

		QTest::newRow ("rows without keys") << QStringList { "Work" } << 0 << true << QString {} << true;
		// Two rows are selected but the question says 1: only rows with a key are counted.
		QTest::newRow ("a key, Yes") << QStringList { "alice@example.net", "Work" } << 0 << true
				<< "Are you sure you want to delete 1 private key(s)?" << false;
		QTest::newRow ("a key by its second cell") << QStringList { "alice@example.net" } << 1 << true
				<< "Are you sure you want to delete 1 private key(s)?" << false;
		QTest::newRow ("a key, No") << QStringList { "alice@example.net" } << 0 << false
				<< "Are you sure you want to delete 1 private key(s)?" << true;
	}

	void deletion ()
	{
		QFETCH (QStringList, rows);
		QFETCH (int, column);
		QFETCH (bool, yes);
		QFETCH (QString, asked);
		QFETCH (bool, aliceKeyLeft);

		World w;
		w.Refresh ();
		// Both fingerprints are taken before the removal, to be compared with what is left after
		// it. Bob's has no row, so it comes from the user state.
		const auto& aliceKey = w.KeyCell ("alice@example.net");
		const auto& bobKey = KeyFingerprint (w.Us_, "bob@example.org", "xmpp");
		QModelIndexList indexes;
		for (const auto& name : rows)
			indexes << w.Model ()->index (w.Row (name), column);

		QSignalSpy changed { w.M_.get (), &PrivKeyManager::keysChanged };
		QString question;
		const auto answerer = Answer (yes ? QMessageBox::Yes : QMessageBox::No, &question);
		// Only a confirmed deletion reloads the list and warns. Registering the message in the
		// other cases would fail them, since it would never arrive.
		if (!asked.isEmpty () && yes)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no protocol for" });
		w.M_->removeRequested ("PrivKeys", indexes);
		QCOMPARE (question, asked);
		QCOMPARE (changed.size (), !asked.isEmpty () && yes ? 1 : 0);
		QCOMPARE (KeyFingerprint (w.Us_, "alice@example.net", "xmpp").isEmpty (), !aliceKeyLeft);
		QCOMPARE (w.KeyCell ("alice@example.net"), aliceKeyLeft ? aliceKey : QString {});
		// The file is written on keysChanged, so there is something to read only if it fired.
		// Alice's key must be gone from the file and Bob's must survive the rewrite.
		if (changed.size ())
		{
			QCOMPARE (w.FileFingerprint ("alice@example.net", "xmpp"), QString {});
			QCOMPARE (w.FileFingerprint ("bob@example.org", "xmpp"), bobKey);
		}
		delete answerer;
	}

	void oneAccountNameUnderTwoProtocols ()
	{
		World w;
		QTemporaryDir dir;
		const auto& path = QFile::encodeName (dir.filePath ("irc.privkey"));
		// libotr adds the key to the user state as well as writing the given file. The temporary
		// path keeps Alice's own key file out of it.
		QCOMPARE (otrl_privkey_generate (w.Us_, path.constData (), "alice@example.net", "irc"), 0u);
		QString later;
		// Both keys match the name and each match overwrites the last, so "later" ends as the
		// fingerprint of the key further down the list. That is the one the single row has to
		// show.
		for (auto key = w.Us_->privkey_root; key; key = key->next)
			if (QByteArray { key->accountname } == "alice@example.net")
				later = KeyFingerprint (w.Us_, key->accountname, key->protocol);
		w.Refresh ();
		QCOMPARE (w.KeyCell ("alice@example.net"), later);

		// Deletion takes the key of the row's own protocol.
		QString question;
		Answer (QMessageBox::Yes, &question);
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no protocol for" });
		w.M_->removeRequested ("PrivKeys", { w.Model ()->index (w.Row ("alice@example.net"), 0) });
		QVERIFY (KeyFingerprint (w.Us_, "alice@example.net", "xmpp").isEmpty ());
		QVERIFY (!KeyFingerprint (w.Us_, "alice@example.net", "irc").isEmpty ());
		// With the "xmpp" key deleted, the reloaded row falls back to the remaining "irc" key.
		QCOMPARE (w.KeyCell ("alice@example.net"), KeyFingerprint (w.Us_, "alice@example.net", "irc"));
	}
};

// The message boxes need a full widget application.
QTEST_MAIN (PrivKeyManagerTest)
#include "privkeymanagertest.moc"
