/*
 * Runs the OTR plug-in inside the core, beside the fixture messenger host, and drives it through
 * its settings dialog and the host's chat calls. What the views show is compared with what libotr
 * reads from the files on disk. The test slots share one core and one plug-in and run in the order
 * of their declaration, so each starts from what the earlier ones left: the prepared fingerprint
 * is listed and deleted, then a key is generated and deleted. The last slot takes the handler
 * away, so a test that needs it has to stand before that one.
 */
#include <QtTest>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/interfaceids.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/hostincore.h>
#include <util/sys/paths.h>
#include <util/xpc/defaulthookproxy.h>
#include <xsd/namedsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
extern "C"
{
#include <libotr/privkey.h>
}

using namespace Velnor;

namespace
{
	// A libotr fingerprint has 20 bytes; the file holds it as 40 hex digits.
	const QByteArray BobFingerprint (20, '\x5a');

	QString OtrFile (const QString& name)
	{
		return Util::CreateIfNotExists ("tolvek/otr/").absoluteFilePath (name);
	}

	// Reads the file into a state of its own, so the count shows what was saved and not what the
	// plug-in holds in memory. fingerprint_root is only the head of the list, so counting starts
	// at its next.
	int FileFingerprints ()
	{
		const auto us = otrl_userstate_create ();
		otrl_privkey_read_fingerprints (us, QFile::encodeName (OtrFile ("fingerprints")).constData (), nullptr, nullptr);
		int count = 0;
		for (auto context = us->context_root; context; context = context->next)
			for (auto fp = context->fingerprint_root.next; fp; fp = fp->next)
				++count;
		otrl_userstate_free (us);
		return count;
	}

	// Without a key for the account libotr answers null, which becomes an empty string; a deleted
	// key is recognised by that.
	QString FileKeyFingerprint ()
	{
		const auto us = otrl_userstate_create ();
		otrl_privkey_read (us, QFile::encodeName (OtrFile ("privkey")).constData ());
		char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		const auto found = otrl_privkey_fingerprint (us, fpr, "alice@example.net", "xmpp");
		otrl_userstate_free (us);
		return found ? QString::fromLatin1 (fpr) : QString {};
	}
}

/** The OTR plug-in loaded by the core beside the fixture messenger host. */
class VossicCoreTest : public QObject
{
	Q_OBJECT

	TestSupport::HostInCore Core_;
	QObject *Otr_ = nullptr;

	QWidget* View (const char *property) const
	{
		const auto dialog = qobject_cast<IHaveSettings*> (Otr_)->GetSettingsDialog ();
		return dialog ? dialog->findChild<QWidget*> (property) : nullptr;
	}

	// Custom buttons are found by their id, the remove button also by its icon. Null means that
	// the view has no such button, which settingsStore uses to show that KnownFPs offers no
	// "generate".
	static QPushButton* Button (QWidget *view, const QByteArray& id)
	{
		for (const auto button : view->findChildren<QPushButton*> ())
			if (button->property ("XSD/Id").toByteArray () == id ||
					(id == "remove" && button->property ("ActionIcon").toString () == "list-remove"))
				return button;
		return nullptr;
	}

	static QAbstractItemModel* Model (QWidget *view)
	{
		return view->findChild<QTreeView*> ()->model ();
	}

private slots:
	void initTestCase ()
	{
		// Alice already knows a fingerprint of Bob's.
		QFile fps { OtrFile ("fingerprints") };
		QVERIFY (fps.open (QIODevice::WriteOnly));
		// The fields are contact, account, protocol, fingerprint and trust level, the last one
		// empty here. The file has to be complete before Load, as the plug-in reads it when it
		// starts.
		fps.write ("bob@example.org\talice@example.net\txmpp\t" + BobFingerprint.toHex () + "\t\n");
		fps.close ();

		Core_.Load ({ "velnor_tolvek_vossic" });
		Otr_ = Core_.Plugin ("org.Velnor.Tolvek.Vossic");
		QVERIFY (Core_.Host () && Otr_);
		QCOMPARE (Core_.AddedIds (), QStringList { "org.Velnor.Tolvek.Vossic" });
	}

	void cleanupTestCase ()
	{
		Core_.Release ();
	}

	void identity ()
	{
		const auto info = qobject_cast<IInfo*> (Otr_);
		QCOMPARE (info->GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Vossic" });
		QCOMPARE (info->GetName (), QString { "Tolvek Vossic" });
		QVERIFY (info->GetInfo ().contains ("Off-the-Record"));
		QCOMPARE (qobject_cast<IPlugin2*> (Otr_)->GetPluginClasses (),
				QSet<QByteArray> { VELNOR_PLUGINCLASS_TOLVEK_GENERAL });
		const auto icon = info->GetIcon ();
		QVERIFY (!icon.isNull ());
		// Equal cache keys show that both calls hand out the same icon.
		QCOMPARE (info->GetIcon ().cacheKey (), icon.cacheKey ());
	}

	void settingsStore ()
	{
		const auto dialog = qobject_cast<IHaveSettings*> (Otr_)->GetSettingsDialog ();
		QVERIFY (dialog);
		const auto manager = qobject_cast<Util::NamedSettingsManager*> (dialog->GetManagerObject ());
		QVERIFY (manager);
		QCOMPARE (manager->GetSettings ()->applicationName (), QString { "Velnor_Tolvek_Vossic" });
		QCOMPARE (manager->GetSettings ()->organizationName (), QString { "Morvane" });
		QVERIFY (View ("KnownFPs"));
		QVERIFY (View ("PrivKeys"));
		QVERIFY (Button (View ("KnownFPs"), "refresh"));
		QVERIFY (!Button (View ("KnownFPs"), "generate"));
		QVERIFY (Button (View ("PrivKeys"), "generate"));
	}

	void deletedFingerprintRewritesTheFile ()
	{
		const auto view = View ("KnownFPs");
		const auto model = Model (view);
		// The view stays empty until the first refresh, although the file already holds a
		// fingerprint.
		QCOMPARE (model->rowCount (), 0);
		Button (view, "refresh")->click ();
		QCOMPARE (model->rowCount (), 1);
		// The tree has three levels: account, contact, fingerprint.
		const auto bob = model->index (0, 0, model->index (0, 0));
		QCOMPARE (bob.data ().toString (), QString { "Bob" });
		QCOMPARE (model->rowCount (bob), 1);
		QCOMPARE (FileFingerprints (), 1);

		const auto tree = view->findChild<QTreeView*> ();
		tree->selectionModel ()->select (model->index (0, 0, bob),
				QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
		// The answer has to be arranged before the click, which does not return while the question
		// is open.
		TestSupport::AnswerNextModal ([] (QWidget *w) { qobject_cast<QMessageBox*> (w)->button (QMessageBox::Yes)->click (); });
		Button (view, "remove")->click ();
		QCOMPARE (model->rowCount (model->index (0, 0)), 0);
		QCOMPARE (FileFingerprints (), 0);
	}

	void generatedKeyReloadsAndDeletedKeyRewritesTheFile ()
	{
		const auto view = View ("PrivKeys");
		const auto model = Model (view);
		QCOMPARE (model->rowCount (), 0);
		Button (view, "refresh")->click ();
		QCOMPARE (model->rowCount (), 1);
		// An account without a key has a row all the same, with an empty fingerprint column.
		QCOMPARE (model->index (0, 1).data ().toString (), QString {});

		const auto boxes = TestSupport::AnswerEveryModal ([] (QWidget *w)
				{
					if (const auto box = qobject_cast<QMessageBox*> (w))
						box->button (box->button (QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click ();
				});
		const auto tree = view->findChild<QTreeView*> ();
		tree->setCurrentIndex (model->index (0, 0));
		Button (view, "generate")->click ();
		// The key is calculated in the background and may take long, so up to 240000 ms, four
		// minutes, are allowed.
		QTRY_VERIFY_WITH_TIMEOUT (!model->index (0, 1).data ().toString ().isEmpty (), 240000);
		QCOMPARE (model->index (0, 1).data ().toString (), FileKeyFingerprint ());

		tree->selectionModel ()->select (model->index (0, 0),
				QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
		Button (view, "remove")->click ();
		// Only the key goes; the row stands for the account and stays.
		QCOMPARE (model->rowCount (), 1);
		QCOMPARE (model->index (0, 1).data ().toString (), QString {});
		QCOMPARE (FileKeyFingerprint (), QString {});
	}

	void hookWithoutMessage ()
	{
		QObject notAMessage;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "doesn't implement IMessage" });
		QVERIFY (QMetaObject::invokeMethod (Otr_, "hookMessageCreated", Qt::DirectConnection,
				Q_ARG (Velnor::IHookProxy_ptr, std::make_shared<Util::DefaultHookProxy> ()),
				Q_ARG (QObject*, nullptr), Q_ARG (QObject*, &notAMessage)));
	}

	void chatsGoThroughTheHandler ()
	{
		// OTR is off for Bob: the text leaves as typed, and no hook of ours broke the chat.
		const auto before = Core_.Call ("Sent", "alice@example.net").size ();
		QVERIFY (Core_.Type ("bob@example.org", "hello"));
		// The host returns its whole log of sent messages; mid leaves only what was sent since
		// before was taken.
		QCOMPARE (Core_.Call ("Sent", "alice@example.net").mid (before), QStringList { "hello" });
	}

	void foreignProxyDuringGenerationLeavesItInert ()
	{
		// A key calculation is running when the handler goes.
		const auto view = View ("PrivKeys");
		const auto tree = view->findChild<QTreeView*> ();
		tree->setCurrentIndex (Model (view)->index (0, 0));
		Button (view, "generate")->click ();

		QObject foreign;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "is no messenger proxy" });
		// Starting the plug-in again with an object that is no proxy leaves it without a handler,
		// while its hooks are still called.
		QVERIFY (QMetaObject::invokeMethod (Otr_, "initPlugin", Qt::DirectConnection, Q_ARG (QObject*, &foreign)));

		const auto before = Core_.Call ("Sent", "alice@example.net").size ();
		QVERIFY (Core_.Type ("bob@example.org", "still plain"));
		// A working handler would take this OTR query as protocol text. Without one it must be
		// shown as it came, and no answer may go out.
		QVERIFY (Core_.Receive ("bob@example.org", "?OTRv23?"));
		QCOMPARE (Core_.Call ("Sent", "alice@example.net").mid (before), QStringList { "still plain" });
		QVERIFY (Core_.Call ("Shown", "bob@example.org").contains ("< ?OTRv23?"));
	}
};

QTEST_MAIN (VossicCoreTest)
#include "coretest.moc"
