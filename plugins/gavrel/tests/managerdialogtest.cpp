// The certificate manager dialog: importing files, removing local certificates and
// groups, disabling and enabling system certificates.
#include <QtTest>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeView>
#include <plugins/gavrel/certsmodel.h>
#include <plugins/gavrel/manager.h>
#include <plugins/gavrel/managerdialog.h>
#include "gavrelfixture.h"

using namespace Velnor;
using namespace Velnor::Gavrel;
using namespace Velnor::Gavrel::Test;

// QFETCH and addColumn carry each value through a QVariant, so the list of boxes must be known to
// the meta-type system; QStringList and bool already are.
Q_DECLARE_METATYPE (QList<SeenBox>)

class ManagerDialogTest : public QObject
{
	Q_OBJECT

	CertFixture Certs_;

	std::unique_ptr<Manager> MakeManager () const
	{
		const auto& systems = Certs_.Named ({ "S1", "S2", "S3" });
		// The lambda holds its own copy of the list, so the source stays usable after this
		// function returns. A fixed list keeps the expected CA lists independent of the machine's
		// own roots.
		return std::make_unique<Manager> ([systems] { return systems; });
	}

	QString WriteFile (const QString& name, const QByteArray& data) const
	{
		QFile file { Certs_.GetDir () + "/" + name };
		// The file lands in the fixture's directory, which is also where AnswerBoxes points the
		// file dialog, so the names in the data rows are the names given here. The data reaches
		// the disk when the QFile goes out of scope.
		file.open (QIODevice::WriteOnly);
		file.write (data);
		return file.fileName ();
	}

	static void Select (QTreeView *view, const QModelIndex& index)
	{
		// An invalid index clears the selection. FindCert returns one for a certificate the model
		// lacks, so a missing certificate shows up as a button in the wrong state.
		if (index.isValid ())
			view->selectionModel ()->select (index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
		else
			view->selectionModel ()->clearSelection ();
	}
private slots:
	void initTestCase ()
	{
		// Certificates of one O share a group in the models: L1 and L2 lie under "Local", while L3
		// has a group of its own.
		QVERIFY (Certs_.Make ({
				{ "S1", "/O=System One/CN=First System Root" },
				{ "S2", "/O=System One/CN=Second System Root" },
				{ "S3", "/O=System Two/CN=Third System Root" },
				{ "L1", "/O=Local/CN=Local One" },
				{ "L2", "/O=Local/CN=Local Two" },
				{ "L3", "/O=Other Local/CN=Local Three" } }));

		WriteFile ("two.pem", Certs_ ["L1"].toPem () + Certs_ ["L2"].toPem ());
		WriteFile ("two-reversed.pem", Certs_ ["L2"].toPem () + Certs_ ["L1"].toPem ());
		WriteFile ("three.pem", Certs_ ["L3"].toPem ());
		// The same certificate as in three.pem, so that importing both files must count it once.
		const auto& der = Certs_.GetCerts ().MakeDer ("L3");
		QVERIFY (!der.isEmpty ());
		QVERIFY (QFile::copy (der, Certs_.GetDir () + "/three.der"));
		WriteFile ("system.pem", Certs_ ["S2"].toPem ());
		WriteFile ("empty.pem", {});
		WriteFile ("garbage.crt", "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
	}

	void init ()
	{
		// Runs before every data row too, so each Manager starts without saved locals or
		// blacklist.
		QDir { QDir::homePath () + "/.velnor/gavrel" }.removeRecursively ();
	}

	void import_data ()
	{
		QTest::addColumn<QStringList> ("files");
		QTest::addColumn<QStringList> ("added");
		// The boxes expected, in order. In these rows a successful import is reported only when
		// several files were chosen; an import that adds nothing is reported even for one file.
		QTest::addColumn<QList<SeenBox>> ("boxes");

		const QString title = "Certificates import";
		QTest::newRow ("a PEM file with two new certificates")
				<< QStringList { "two-reversed.pem" } << QStringList { "L1", "L2" } << QList<SeenBox> {};
		QTest::newRow ("one certificate as PEM and as DER")
				<< QStringList { "three.pem", "three.der" } << QStringList { "L3" }
				<< QList<SeenBox> { { QMessageBox::Information, title, "1 certificate(s) were added." } };
		QTest::newRow ("a DER file alone")
				<< QStringList { "three.der" } << QStringList { "L3" } << QList<SeenBox> {};
		QTest::newRow ("three new certificates in two files")
				<< QStringList { "two.pem", "three.der" } << QStringList { "L1", "L2", "L3" }
				<< QList<SeenBox> { { QMessageBox::Information, title, "3 certificate(s) were added." } };
		QTest::newRow ("a copy of a system certificate")
				<< QStringList { "system.pem" } << QStringList {}
				<< QList<SeenBox> { { QMessageBox::Warning, title, "No certificates were added. Very likely all of them "
						"are already present in the system certificates database." } };
		// Nothing could be read here, which has a different text from the row above, where a
		// certificate was read but refused.
		QTest::newRow ("an empty file")
				<< QStringList { "empty.pem" } << QStringList {}
				<< QList<SeenBox> { { QMessageBox::Warning, title, "No valid certificates could be found." } };
		QTest::newRow ("no certificate in either file")
				<< QStringList { "empty.pem", "garbage.crt" } << QStringList {}
				<< QList<SeenBox> { { QMessageBox::Warning, title, "No valid certificates could be found." } };
	}

	void import ()
	{
		QFETCH (QStringList, files);
		QFETCH (QStringList, added);
		QFETCH (QList<SeenBox>, boxes);

		const auto manager = MakeManager ();
		// The dialog works on a bare pointer, so the manager is declared first and destroyed last.
		ManagerDialog dialog { manager.get () };
		dialog.show ();

		QList<SeenBox> seen;
		{
			// The answerer must live during the click, because the file dialog and the boxes are
			// answered before click returns. It fills the list by reference, so the list is
			// declared outside this scope.
			const auto answerer = AnswerBoxes (Certs_.GetDir (), files, seen);
			dialog.findChild<QPushButton*> ("AddLocal_")->click ();
		}
		QCOMPARE (seen, boxes);

		// In the order of their MD5 digests.
		auto expected = Certs_.Named (added);
		// The comparison below heeds order, so the expected list is sorted the same way; the order
		// of certificates inside a file, as in two-reversed.pem, does not matter.
		std::sort (expected.begin (), expected.end (),
				[] (const QSslCertificate& left, const QSslCertificate& right)
				{
					return left.digest (QCryptographicHash::Md5) < right.digest (QCryptographicHash::Md5);
				});
		QCOMPARE (ModelCerts (*manager->GetLocalModel ()).size (), added.size ());
		const auto& cas = QSslConfiguration::defaultConfiguration ().caCertificates ();
		// The system certificates come first, in the order of their source, then the local ones.
		QCOMPARE (cas, Certs_.Named ({ "S1", "S2", "S3" }) + expected);
	}

	void importCancelled ()
	{
		const auto manager = MakeManager ();
		ManagerDialog dialog { manager.get () };
		dialog.show ();

		QList<SeenBox> seen;
		{
			// Closing the file dialog rejects it, as a user's cancel would.
			const auto answerer = TestSupport::AnswerEveryModal ([] (QWidget *widget) { widget->close (); });
			dialog.findChild<QPushButton*> ("AddLocal_")->click ();
		}
		QCOMPARE (manager->GetLocalModel ()->rowCount (), 0);
	}

	void removeLocal ()
	{
		const auto manager = MakeManager ();
		// L3 comes between the two of "Local", so the group must gather certificates that were not
		// added side by side.
		QCOMPARE (manager->AddCerts (Certs_.Named ({ "L1", "L3", "L2" })), 3);
		ManagerDialog dialog { manager.get () };
		const auto tree = dialog.findChild<QTreeView*> ("LocalTree_");
		const auto remove = dialog.findChild<QPushButton*> ("RemoveLocal_");
		const auto model = manager->GetLocalModel ();

		QVERIFY (!remove->isEnabled ());

		// A whole issuer group.
		Select (tree, model->index (0, 0));
		QCOMPARE (model->index (0, 0).data ().toString (), QString { "Local" });
		QVERIFY (remove->isEnabled ());
		// Removes L1 and L2 together with their group row, which leaves the group of L3 as the
		// only row.
		remove->click ();
		QCOMPARE (ModelCerts (*model), Certs_.Named ({ "L3" }));
		QCOMPARE (model->rowCount (), 1);

		// One certificate.
		Select (tree, FindCert (*model, Certs_ ["L3"]));
		QVERIFY (remove->isEnabled ());
		remove->click ();
		QCOMPARE (model->rowCount (), 0);
		// The selected row went away with its certificate, so the button has nothing left to act
		// on.
		QVERIFY (!remove->isEnabled ());

		QCOMPARE (QSslConfiguration::defaultConfiguration ().caCertificates (), Certs_.Named ({ "S1", "S2", "S3" }));
		QFile locals { QDir::homePath () + "/.velnor/gavrel/locals" };
		// Removing the last certificate leaves an empty file, not a missing one.
		QVERIFY (locals.exists ());
		QCOMPARE (locals.size (), 0);
	}

	void enableDisable_data ()
	{
		QTest::addColumn<QString> ("selected");
		// The two flags are the expected button states and also decide which button the test
		// clicks; with both false it clicks none.
		QTest::addColumn<bool> ("enable");
		QTest::addColumn<bool> ("disable");

		QTest::newRow ("blacklisted") << "S2" << true << false;
		QTest::newRow ("allowed") << "S3" << false << true;
		QTest::newRow ("group") << "group" << false << false;
		QTest::newRow ("nothing") << QString {} << false << false;
	}

	void enableDisable ()
	{
		QFETCH (QString, selected);
		QFETCH (bool, enable);
		QFETCH (bool, disable);

		const auto manager = MakeManager ();
		// Done before the dialog is made, so the dialog must show a state that it did not cause
		// itself.
		manager->ToggleBlacklist (Certs_ ["S2"], true);
		ManagerDialog dialog { manager.get () };
		const auto tree = dialog.findChild<QTreeView*> ("SystemTree_");
		const auto enableButton = dialog.findChild<QPushButton*> ("Enable_");
		const auto disableButton = dialog.findChild<QPushButton*> ("Disable_");
		const auto model = manager->GetSystemModel ();

		if (selected == "group")
			Select (tree, model->index (0, 0));
		else if (!selected.isEmpty ())
			Select (tree, FindCert (*model, Certs_ [selected]));
		QCOMPARE (enableButton->isEnabled (), enable);
		QCOMPARE (disableButton->isEnabled (), disable);

		if (enable)
		{
			enableButton->click ();
			QVERIFY (!manager->IsBlacklisted (Certs_ [selected]));
		}
		if (disable)
		{
			disableButton->click ();
			QVERIFY (manager->IsBlacklisted (Certs_ [selected]));
		}
		if (enable || disable)
		{
			// The buttons follow the new state.
			QCOMPARE (enableButton->isEnabled (), !enable);
			QCOMPARE (disableButton->isEnabled (), !disable);
			// Enabling S2 puts it back on the CA list and disabling S3 takes it off, so membership
			// equals the flag. The selection is not touched in between.
			QCOMPARE (QSslConfiguration::defaultConfiguration ().caCertificates ().contains (Certs_ [selected]), enable);
		}
	}
};

// Widgets need a QApplication, which this macro makes.
QTEST_MAIN (ManagerDialogTest)
#include "managerdialogtest.moc"
