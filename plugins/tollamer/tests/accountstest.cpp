// The plug-in with its accounts page: rows added and removed as the data view does, the
// sessions they start and end, the stored list.
#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <plugins/tollamer/accountsmanager.h>
#include <plugins/tollamer/authmanager.h>
#include <plugins/tollamer/plugin.h>
#include <xsd/datasourceroles.h>
#include <xsd/xmlsettingsdialog.h>
#include "tollamerfixture.h"

using namespace Velnor;
using namespace Velnor::Tollamer;

// Each test function gets a fresh harness and a started plug-in from init. The helpers change
// accounts through the manager's invokable methods, then compare three views of the result: the
// model's rows, the stored list and the sessions.
class AccountsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Test::Harness> H_;
	// Works with the harness's proxy, credentials and configuration, so it has to be destroyed
	// before H_.
	std::unique_ptr<Plugin> Plugin_;

	// Tests also call this after resetting Plugin_, to imitate the next start of the program with
	// the same store.
	void Start ()
	{
		Plugin_ = std::make_unique<Plugin> (H_->Credentials_);
		Plugin_->Init (H_->Proxy_, H_->Config_);
		Plugin_->SecondInit ();
	}

	// As the page's data view calls the model's owner.
	void Add (const QString& service, const QString& login)
	{
		// The method is looked up by name at run time, so a renamed method or changed argument
		// types fail here and not in the build.
		QVERIFY (QMetaObject::invokeMethod (Plugin_->GetAccountsManager (), "addRequested",
				Q_ARG (QString, "AccountsView"), Q_ARG (QVariantList, (QVariantList { service, login }))));
	}

	void Remove (const QList<int>& rows)
	{
		// The indexes are all made before the call, so the row numbers mean the rows as they were
		// before any removal.
		QModelIndexList indexes;
		for (const auto row : rows)
			indexes << Model ()->index (row, 0);
		QVERIFY (QMetaObject::invokeMethod (Plugin_->GetAccountsManager (), "removeRequested",
				Q_ARG (QString, "AccountsView"), Q_ARG (QModelIndexList, indexes)));
	}

	QStandardItemModel* Model () const
	{
		return Plugin_->GetAccountsManager ()->GetModel ();
	}

	QStringList Rows () const
	{
		QStringList result;
		for (int i = 0; i < Model ()->rowCount (); ++i)
			result << Model ()->item (i, 0)->text () + "/" + Model ()->item (i, 1)->text ();
		return result;
	}

	QStringList StoredRows () const
	{
		// Opens the store anew, so the result is what was written and not what the model holds.
		const auto settings = Test::OpenStore ();
		QStringList result;
		// The loop trusts the stored count, so a count that is too high would show up as extra "/"
		// rows.
		const auto size = settings->beginReadArray ("Accounts");
		for (int i = 0; i < size; ++i)
		{
			settings->setArrayIndex (i);
			result << settings->value ("Service").toString () + "/" + settings->value ("Login").toString ();
		}
		settings->endArray ();
		return result;
	}

	SingleAccAuth* Session (const QString& login) const
	{
		// Null when the pair has no session, which the tests use to see that one has ended.
		return Plugin_->GetAuthManager ()->GetSession (H_->Service_.GetHandshakeUrl (), login);
	}
private slots:
	void init ()
	{
		H_ = std::make_unique<Test::Harness> ();
		// Has to be stored before Start: the plug-in then contacts the loopback service under the
		// usual service key.
		Test::OpenStore ()->setValue (Plugin::HandshakeUrlKey, H_->Service_.GetHandshakeUrl ());
		H_->AddUser ("alice", "pa");
		H_->AddUser ("bob", "pb");
		Start ();
	}

	void cleanup ()
	{
		// The plug-in goes first, while the objects it uses still exist.
		Plugin_.reset ();
		H_.reset ();
	}

	void identityAndPage ()
	{
		QCOMPARE (Plugin_->GetServiceName (), QString { "Scrobbler API 1.2" });
		QVERIFY (qobject_cast<Media::IAudioScrobbler*> (Plugin_.get ()));
		// Looks the interface up by its identifier string, besides the typed cast above.
		QVERIFY (Plugin_->qt_metacast (VELNOR_IID_MEDIA_IAUDIOSCROBBLER));
		QVERIFY (Plugin_->GetSettingsDialog ());
		QCOMPARE (Model ()->columnCount (), 2);
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal).toString (), QString { "Service" });
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal, DataSources::FieldTypeRole).toInt (),
				int (DataSources::DataFieldType::Enum));
		// The choices offered for the service column: a single one, whose ID is the catalogue's
		// key.
		const auto& values = Model ()->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ();
		QCOMPARE (values.size (), 1);
		QCOMPARE (values.at (0).toMap ().value ("ID").toString (), ServiceCatalogue::DefaultKey);
		QCOMPARE (Model ()->headerData (1, Qt::Horizontal, DataSources::FieldTypeRole).toInt (),
				int (DataSources::DataFieldType::String));
	}

	// Rows of one pair share its session; only the last removal ends it.
	void duplicatePairs ()
	{
		const auto& key = ServiceCatalogue::DefaultKey;
		Add (key, "alice");
		// The pointer is kept to show below that the second row did not replace the session.
		const auto first = Session ("alice");
		QVERIFY (first);
		Add (key, "alice");
		QCOMPARE (Rows (), (QStringList { key + "/alice", key + "/alice" }));
		QCOMPARE (Session ("alice"), first);
		QCOMPARE (Plugin_->GetAuthManager ()->GetSessionCount (), 1);
		// Waits until the handshake is through, so that the count at the end includes it.
		QTRY_VERIFY_WITH_TIMEOUT (!first->GetSessionId ().isEmpty (), 30000);

		// Row 0 still names the same pair, so the session has to stay.
		Remove ({ 1 });
		QCOMPARE (Session ("alice"), first);
		Remove ({ 0 });
		QVERIFY (!Session ("alice"));
		QVERIFY (StoredRows ().isEmpty ());
		// One handshake: no orphaned second session.
		QCOMPARE (H_->Service_.Handshakes_.size (), 1);
	}

	void removingSelectedRows ()
	{
		const auto& key = ServiceCatalogue::DefaultKey;
		for (const auto login : { "a", "b", "c", "d", "e" })
		{
			H_->AddUser (login, "p");
			Add (key, login);
		}
		// Created after the additions, so it records what the one removal call below emits.
		QSignalSpy removed { Plugin_->GetAccountsManager (), &AccountsManager::accountRemoved };

		// Of the rows a to e, numbers 3, 2 and 0 are d, c and a; b and e remain. From the highest
		// down, no removal shifts a row that is still to be removed.
		Remove ({ 3, 2, 0 });
		QCOMPARE (removed.size (), 3);
		QCOMPARE (removed.at (0).at (1).toString (), QString { "d" });
		QCOMPARE (removed.at (1).at (1).toString (), QString { "c" });
		QCOMPARE (removed.at (2).at (1).toString (), QString { "a" });
		// The signal carries the handshake URL first and the login second, not the service key.
		QCOMPARE (removed.at (0).at (0).toUrl (), H_->Service_.GetHandshakeUrl ());
		QCOMPARE (Rows (), (QStringList { key + "/b", key + "/e" }));
		QCOMPARE (StoredRows (), Rows ());

		// The next start loads the same rows.
		Plugin_.reset ();
		// Built from the store alone, as the old model went with the old plug-in.
		Start ();
		QCOMPARE (Rows (), (QStringList { key + "/b", key + "/e" }));
		QCOMPARE (Plugin_->GetAuthManager ()->GetSessionCount (), 2);
	}

	// The page's dialog for a new account: titled with what it adds, Return on the login
	// presses OK.
	void addDialog ()
	{
		const auto dialog = Plugin_->GetSettingsDialog ();
		QPushButton *add = nullptr;
		// The button is found by its visible text, so this depends on the untranslated label.
		for (const auto button : dialog->findChildren<QPushButton*> ())
			if (button->text () == "Add...")
				add = button;
		QVERIFY (add);

		QString title;
		bool okIsDefault = false;
		QString service;
		// Prepared before the click, because the click does not return until the modal dialog is
		// closed.
		const auto answer = TestSupport::AnswerNextModal ([&] (QWidget *modal)
				{
					title = modal->windowTitle ();
					okIsDefault = modal->findChild<QDialogButtonBox*> ()->button (QDialogButtonBox::Ok)->isDefault ();
					service = modal->findChild<QComboBox*> ()->currentText ();
					const auto login = modal->findChild<QLineEdit*> ();
					login->setFocus ();
					login->setText ("alice");
					QTest::keyClick (login, Qt::Key_Return);
					// Still open means that Return did not press OK; closing the dialog here lets
					// the test fail instead of hanging.
					if (modal->isVisible ())
						qobject_cast<QDialog*> (modal)->reject ();
				});
		add->click ();

		QCOMPARE (title, QString { "Add account" });
		QVERIFY (okIsDefault);
		QCOMPARE (service, ServiceCatalogue::DefaultKey);
		// The row is there only if Return accepted the dialog.
		QCOMPARE (Rows (), QStringList { ServiceCatalogue::DefaultKey + "/alice" });
		QCOMPARE (StoredRows (), Rows ());
	}

	void emptyStoreNoSessions ()
	{
		QCOMPARE (Model ()->rowCount (), 0);
		QCOMPARE (Plugin_->GetAuthManager ()->GetSessionCount (), 0);
		// A list stored with a count of zero has to load like the missing list above.
		Test::OpenStore ()->setValue ("Accounts/size", 0);
		Plugin_.reset ();
		Start ();
		QCOMPARE (Model ()->rowCount (), 0);
	}

	void damagedCount_data ()
	{
		QTest::addColumn<QString> ("size");
		// The largest signed 32-bit value: a loader that went by the count would loop over two
		// thousand million entries.
		QTest::newRow ("largest count") << "2147483647";
		QTest::newRow ("count far above the entries") << "100000";
	}

	// Only the accounts the store holds are listed, whatever the count says.
	void damagedCount ()
	{
		QFETCH (QString, size);

		const auto& key = ServiceCatalogue::DefaultKey;
		Add (key, "alice");
		Add (key, "bob");
		// Two entries exist at this point, and just their count is overwritten before the restart.
		Test::OpenStore ()->setValue ("Accounts/size", size);
		Plugin_.reset ();
		Start ();
		QCOMPARE (Rows (), (QStringList { key + "/alice", key + "/bob" }));
		QCOMPARE (Plugin_->GetAuthManager ()->GetSessionCount (), 2);

		// Saved as listed.
		Remove ({ 0 });
		// StoredRows reads as many rows as the count says, so a single row shows that the count
		// was put right as well.
		QCOMPARE (StoredRows (), QStringList { key + "/bob" });
	}

	void unknownService ()
	{
		// Its password is asked for under the empty host.
		H_->Storage_.GetStorage ().Values_ ["org.Velnor.Tollamer//alice"] = QString { "pa" };
		// The key has no URL, hence the first warning. The empty URL is then looked up twice, once
		// for the password request and once for the failure message, hence the other two.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown service" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown url" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown url" });
		Add ("elsewhere.example", "alice");
		QCOMPARE (Plugin_->GetAuthManager ()->GetSessionCount (), 1);
		// The session is registered under the empty URL that the unknown key was turned into.
		const auto session = Plugin_->GetAuthManager ()->GetSession ({}, "alice");
		QVERIFY (session);
		// No server can answer an empty URL, so the status is empty and the general text is used,
		// with the empty host in place of the name.
		QTRY_COMPARE_WITH_TIMEOUT (H_->Notifications (), QStringList { "General server error for ." }, 30000);
	}

	void accountsOfTheirOwn ()
	{
		const auto& key = ServiceCatalogue::DefaultKey;
		Add (key, "alice");
		Add (key, "bob");
		QTRY_VERIFY_WITH_TIMEOUT (Session ("alice") && !Session ("alice")->GetSessionId ().isEmpty (), 30000);
		QTRY_VERIFY_WITH_TIMEOUT (Session ("bob") && !Session ("bob")->GetSessionId ().isEmpty (), 30000);
		QVERIFY (Session ("alice")->GetSessionId () != Session ("bob")->GetSessionId ());
		// One handshake for each account, and the loop below checks both tokens.
		QCOMPARE (H_->Service_.Handshakes_.size (), 2);
		for (const auto& hs : H_->Service_.Handshakes_)
			QVERIFY (hs.TokenValid_);

		// A played track reaches both.
		Plugin_->NowPlaying (Test::Track ("both", 0));
		// The harness's clock is moved instead of waiting; the 45 seconds come back as the length
		// "45" in both submissions.
		H_->Clock_ = H_->Clock_.addSecs (45);
		Plugin_->PlaybackStopped ();
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Submissions_.size (), 2, 30000);
		QSet<QString> sessions;
		for (const auto& post : H_->Service_.Submissions_)
		{
			QCOMPARE (post.Value ("l[0]"), QString { "45" });
			sessions << post.Value ("s");
		}
		// Two different session ids show that each account submitted once, not one account twice.
		QCOMPARE (sessions.size (), 2);
	}

	// A removed account's queue stays in the store and comes back with the account.
	void removedQueueReturns ()
	{
		const auto& key = ServiceCatalogue::DefaultKey;
		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
		Add (key, "alice");
		// No event loop has run since the account was added, so there is no session id yet and the
		// track goes into the stored queue.
		Session ("alice")->Submit ({ Test::Track ("kept"), H_->Clock_ });
		Remove ({ 0 });
		QVERIFY (!Session ("alice"));

		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
		Add (key, "alice");
		// The constructor of the new session loads the queue, so it is there without waiting for
		// the handshake.
		QCOMPARE (Session ("alice")->GetQueue ().size (), 1);
		QCOMPARE (Session ("alice")->GetQueue ().at (0).Info_.Title_, QString { "kept" });
	}
};

// The tests open dialogs, so they need the widget application that this macro sets up.
QTEST_MAIN (AccountsTest)
#include "accountstest.moc"
