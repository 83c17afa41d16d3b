/*
 * Tests the address manager against a real settings store, from the first start through adding and
 * removing to the stream format. Each test gets a store with a fresh random name, opened in init
 * and closed in cleanup. The slots are called by name through the meta-object system, and one test
 * drives the settings page's add dialog from end to end.
 */
#include <QBuffer>
#include <QDataStream>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QtTest>
#include <util/xsd/addressesmodelmanager.h>
#include <xsd/datasourceroles.h>
#include <xsd/namedsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <tests/support/modalanswerer.h>

using namespace Velnor;
using Velnor::Util::AddrList_t;
using Velnor::Util::AddressesModelManager;

class AddressesModelManagerTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Util::NamedSettingsManager> Settings_;
	// Kept apart from the manager so that Reopen can open the same store again within one test.
	QString Store_;

	void Reopen ()
	{
		// Destroys the old manager before the new one is created; a plain assignment would have
		// both open on one store for a moment.
		Settings_.reset ();
		Settings_ = std::make_unique<Util::NamedSettingsManager> (Store_);
	}
private slots:
	void initTestCase ()
	{
		// Has to come before a store is opened, since the list is read and written through these
		// stream operators.
		AddressesModelManager::RegisterTypes ();
	}

	void init ()
	{
		Store_ = "AddressesTest" + QString::number (QRandomGenerator::global ()->generate ());
		Reopen ();
	}

	void cleanup ()
	{
		Settings_.reset ();
	}

	void firstStart ()
	{
		AddressesModelManager mgr { Settings_.get (), 14801 };
		const auto& expected = Util::GetLocalAddresses (14801);
		QCOMPARE (mgr.GetAddresses (), expected);
		// Read without a fallback value, so a match shows that constructing the manager also put
		// the defaults into the setting.
		QCOMPARE (Settings_->property ("ListenAddresses").value<AddrList_t> (), expected);

		const auto model = mgr.GetModel ();
		QCOMPARE (model->columnCount (), 2);
		QCOMPARE (model->headerData (0, Qt::Horizontal).toString (), "Host");
		QCOMPARE (model->headerData (1, Qt::Horizontal).toString (), "Port");
		// The values of Enum for the host column and Integer for the port column; renumbering the
		// enum breaks these checks.
		QCOMPARE (model->headerData (0, Qt::Horizontal, DataSources::FieldTypeRole).toInt (), 5);
		QCOMPARE (model->headerData (1, Qt::Horizontal, DataSources::FieldTypeRole).toInt (), 4);

		const auto& choices = model->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ();
		QStringList ids;
		for (const auto& choice : choices)
		{
			const auto& map = choice.toMap ();
			QCOMPARE (map ["Name"], map ["ID"]);
			ids << map ["ID"].toString ();
		}
		QVERIFY (ids.contains ("127.0.0.1"));
		// Checks both directions: an address without a scope ID must be offered, one with a scope
		// ID must not.
		for (const auto& addr : QNetworkInterface::allAddresses ())
			QCOMPARE (ids.contains (addr.toString ()), addr.scopeId ().isEmpty ());
	}

	// The list survives the store, through the registered stream operators.
	void storedList ()
	{
		const AddrList_t stored { { "192.168.1.5", "14801" }, { "10.0.0.2", "2000" } };
		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (stored));
		Reopen ();

		// The default port 1 differs from both stored ports, so falling back to the defaults could
		// not pass unnoticed.
		AddressesModelManager mgr { Settings_.get (), 1 };
		QCOMPARE (mgr.GetAddresses (), stored);
		QCOMPARE (mgr.GetModel ()->index (1, 1).data ().toString (), "2000");
		QVERIFY (!(mgr.GetModel ()->flags (mgr.GetModel ()->index (0, 0)) & Qt::ItemIsEditable));
	}

	// A setting of another type reads as an empty list, and constructing the manager leaves the
	// stored 42 alone.
	void otherType ()
	{
		Settings_->setProperty ("ListenAddresses", 42);
		AddressesModelManager mgr { Settings_.get (), 14801 };
		QVERIFY (mgr.GetAddresses ().isEmpty ());
		QCOMPARE (Settings_->property ("ListenAddresses").toInt (), 42);
	}

	void addPorts_data ()
	{
		QTest::addColumn<QVariantList> ("values");
		QTest::addColumn<bool> ("added");

		// Both ends of the range are accepted and their outer neighbours refused. The last two
		// rows convert to port 0, which is below 1024.
		QTest::newRow ("1024") << QVariantList { "10.0.0.1", 1024 } << true;
		QTest::newRow ("65535") << QVariantList { "10.0.0.1", 65535 } << true;
		QTest::newRow ("1023") << QVariantList { "10.0.0.1", 1023 } << false;
		QTest::newRow ("65536") << QVariantList { "10.0.0.1", 65536 } << false;
		QTest::newRow ("-1") << QVariantList { "10.0.0.1", -1 } << false;
		QTest::newRow ("no port") << QVariantList { "10.0.0.1" } << false;
		QTest::newRow ("not a number") << QVariantList { "10.0.0.1", "x" } << false;
	}

	void addPorts ()
	{
		QFETCH (QVariantList, values);
		QFETCH (bool, added);

		// An empty list is still a stored value, so the manager does not add the local addresses
		// and the result holds only the new row.
		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (AddrList_t {}));
		AddressesModelManager mgr { Settings_.get (), 14801 };
		QSignalSpy spy { &mgr, &AddressesModelManager::addressesChanged };

		// The call fails if the slot is renamed or its parameter types change, which a direct call
		// would not reveal at run time.
		QVERIFY (QMetaObject::invokeMethod (&mgr, "addRequested",
				Q_ARG (QString, "ListenAddresses"), Q_ARG (QVariantList, values)));
		QCOMPARE (spy.size (), added ? 1 : 0);
		const AddrList_t expected = added ?
				AddrList_t { { "10.0.0.1", values.value (1).toString () } } :
				AddrList_t {};
		QCOMPARE (mgr.GetAddresses (), expected);
		QCOMPARE (Settings_->property ("ListenAddresses").value<AddrList_t> (), expected);
	}

	// The settings page's add dialog: titled, starting at the default port, refusing a
	// port the manager would drop with a message while the dialog stays open.
	void addDialog ()
	{
		QTemporaryDir dir;
		QFile xml { dir.filePath ("addresses.xml") };
		QVERIFY (xml.open (QIODevice::WriteOnly));
		xml.write (R"(<?xml version="1.0" encoding="UTF-8"?>
<settings><page><label value="Server"/>
<item type="dataview" property="AddressesDataView" modifyEnabled="false"><label value="Listen addresses"/></item>
</page></settings>)");
		xml.close ();

		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (AddrList_t {}));
		AddressesModelManager mgr { Settings_.get (), 14801 };
		Util::XmlSettingsDialog dialog;
		dialog.RegisterObject (Settings_.get (), xml.fileName ());
		// The name has to equal the item's property attribute in the XML above, as it links the
		// model to that view.
		dialog.SetDataSource ("AddressesDataView", mgr.GetModel ());

		QString title;
		int initialPort = -1;
		bool refusedStaysOpen = false;
		QString message;
		// Set up before the click on the add button, because the dialog is answered while that
		// click is still being handled. The results go into locals and are compared afterwards.
		TestSupport::AnswerNextModal ([&] (QWidget *modal)
				{
					title = modal->windowTitle ();
					const auto port = modal->findChild<QSpinBox*> ();
					initialPort = port->value ();
					const auto ok = modal->findChild<QDialogButtonBox*> ()->button (QDialogButtonBox::Ok);

					// Port 80 lies below the minimum of 1024, so OK must leave the dialog open;
					// its visibility and message are recorded before the next attempt.
					port->setValue (80);
					ok->click ();
					refusedStaysOpen = modal->isVisible ();
					const auto error = modal->findChild<QLabel*> ("RowEditorError");
					message = error && !error->isHidden () ? error->text () : QString {};

					// A valid port lets the second OK close the dialog, so the test can go on.
					port->setValue (8080);
					ok->click ();
				});
		QPushButton *add = nullptr;
		for (const auto button : dialog.findChildren<QPushButton*> ())
			if (button->text () == "Add...")
				add = button;
		// Stops the test here if no button has that text; the click below would otherwise use a
		// null pointer.
		QVERIFY (add);
		add->click ();

		QCOMPARE (title, QString { "Add listen address" });
		QCOMPARE (initialPort, 14801);
		QVERIFY (refusedStaysOpen);
		QCOMPARE (message, QString { "Port must be between 1024 and 65535." });
		// A single row with port 8080 shows that the refused 80 never reached the model.
		QCOMPARE (mgr.GetAddresses ().size (), 1);
		QCOMPARE (mgr.GetAddresses ().at (0).second, QString { "8080" });
	}

	void remove ()
	{
		AddrList_t five;
		for (int i = 0; i < 5; ++i)
			five.append ({ "10.0.0." + QString::number (i), "2000" });
		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (five));

		AddressesModelManager mgr { Settings_.get (), 14801 };
		// Created after the manager, so the five signals sent while loading the rows are not
		// counted.
		QSignalSpy spy { &mgr, &AddressesModelManager::addressesChanged };
		const auto model = mgr.GetModel ();
		const QModelIndexList rows { model->index (3, 0), model->index (1, 0) };
		QVERIFY (QMetaObject::invokeMethod (&mgr, "removeRequested",
				Q_ARG (QString, "ListenAddresses"), Q_ARG (QModelIndexList, rows)));

		const AddrList_t expected { five [0], five [2], five [4] };
		QCOMPARE (mgr.GetAddresses (), expected);
		// One signal for the whole request, although two rows were removed.
		QCOMPARE (spy.size (), 1);
		QCOMPARE (Settings_->property ("ListenAddresses").value<AddrList_t> (), expected);
	}

	void stream ()
	{
		const AddrList_t list { { "a", "1" }, { "", "" } };
		QByteArray data;
		{
			QDataStream out { &data, QIODevice::WriteOnly };
			out << QVariant::fromValue (list);
		}

		// Qt's own form of a list of string pairs.
		QByteArray plain;
		{
			QDataStream out { &plain, QIODevice::WriteOnly };
			out << list;
		}
		// A variant is written with its type information first, so only the end of the data can
		// match the plain list.
		QVERIFY (data.endsWith (plain));

		QDataStream in { data };
		QVariant read;
		in >> read;
		QCOMPARE (in.status (), QDataStream::Ok);
		// The empty pair takes exactly 8 bytes and the other one 12. After the count 20 bytes are
		// left, 20 / 8 gives 2, and the count of 2 just passes the reader's limit.
		QCOMPARE (read.value<AddrList_t> (), list);
	}

	void corruptCount ()
	{
		QByteArray data;
		{
			QDataStream out { &data, QIODevice::WriteOnly };
			// Claims 2147483647 pairs, but only 12 bytes follow; 12 / 8 gives 1, so the reader
			// refuses the count before its loop.
			out << quint32 { 0x7fffffff } << QString { "a" } << QString { "1" };
		}
		QDataStream in { data };
		// Starts with an entry, so the final check proves that the reader emptied the list.
		AddrList_t list { { "x", "y" } };
		Util::ReadAddrList (in, list);
		QCOMPARE (in.status (), QDataStream::ReadCorruptData);
		QVERIFY (list.isEmpty ());
	}
};

// Creates the QApplication that the dialog test's widgets need. The moc file is included because
// the test class is declared in a source file.
QTEST_MAIN (AddressesModelManagerTest)
#include "addressesmodelmanagertest.moc"
