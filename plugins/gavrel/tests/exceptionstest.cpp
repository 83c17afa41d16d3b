// The editor of the SSL decisions the core remembered, over keys written by the core's
// own key rule for a URL and for a host.
#include <QtTest>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <util/network/sslexceptionkeys.h>
#include <util/util/settingsstorefile.h>
#include <plugins/gavrel/acceptedrejecteddialog.h>
#include "gavrelfixture.h"

using namespace Velnor;
using namespace Velnor::Gavrel;
using namespace Velnor::Gavrel::Test;

namespace
{
	const QString Url = "https://127.0.0.1:4433/a/b/page?token=secret#top";

	// The key as stored, which differs from the address the editor shows. QSettings treats a slash
	// in a key as a group separator, so a URL cannot serve as a key unencoded.
	QString UrlKey ()
	{
		return Util::EncodeSslExceptionKey (Util::GetSslExceptionResource (QUrl { Url }));
	}

	// Opens the store under the application's current names, so initTestCase has to set these
	// first. The group is already entered, and keys are relative to it.
	std::unique_ptr<QSettings> OpenExceptions ()
	{
		auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (), QCoreApplication::applicationName ());
		settings->beginGroup ("SSL exceptions");
		return settings;
	}

	QStringList Column (const QAbstractItemModel& model, int column)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, column).data ().toString ();
		return result;
	}

	// Looks a row up by its address, since its number depends on the sorting. Returns an invalid
	// index when the address is not listed.
	QModelIndex FindRow (const QAbstractItemModel& model, const QString& address, int column)
	{
		for (int i = 0; i < model.rowCount (); ++i)
			if (model.index (i, 0).data ().toString () == address)
				return model.index (i, column);
		return {};
	}
}

class ExceptionsTest : public QObject
{
	Q_OBJECT

	void WriteDecisions (const QVariantMap& decisions)
	{
		const auto settings = OpenExceptions ();
		// An empty key removes everything in the current group, so each test starts from its own
		// decisions alone. The settings object goes at the end of this function, which writes the
		// changes out before a dialog is opened.
		settings->remove ("");
		for (auto i = decisions.begin (); i != decisions.end (); ++i)
			settings->setValue (i.key (), i.value ());
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}

	void emptyGroup ()
	{
		WriteDecisions ({});
		AcceptedRejectedDialog dialog;
		const auto view = dialog.findChild<QTreeView*> ("View_");
		QCOMPARE (view->model ()->rowCount (), 0);
		QCOMPARE (view->model ()->headerData (0, Qt::Horizontal).toString (), QString { "Address" });
		QCOMPARE (view->model ()->headerData (1, Qt::Horizontal).toString (), QString { "State" });
		QVERIFY (!dialog.findChild<QPushButton*> ("RemoveButton_")->isEnabled ());
	}

	void listedInCodeUnitOrder ()
	{
		// By code unit, capitals come before small letters: "B", "Z", "a", then the "h" of the
		// URL. A comparison that ignored case would put "a.example" first.
		WriteDecisions ({ { "a.example", true }, { "Z.example", false }, { UrlKey (), true }, { "B.example", true } });
		AcceptedRejectedDialog dialog;
		dialog.show ();
		const auto view = dialog.findChild<QTreeView*> ("View_");
		const auto& resource = Util::GetSslExceptionResource (QUrl { Url });
		QCOMPARE (resource, QString { "https://127.0.0.1:4433/a/b/page" });
		QCOMPARE (Column (*view->model (), 0), (QStringList { "B.example", "Z.example", "a.example", resource }));
		QCOMPARE (Column (*view->model (), 1), (QStringList { "allow", "deny", "allow", "allow" }));

		// The view shows that order too.
		QCOMPARE (view->indexAt (view->visualRect (view->model ()->index (0, 0)).center ()).data ().toString (), QString { "B.example" });
		// Checks positions on the screen, because a view that sorts on its own could show the rows
		// in another order than the model's.
		QVERIFY (view->visualRect (view->model ()->index (1, 0)).top () < view->visualRect (view->model ()->index (2, 0)).top ());
	}

	// For a URL the address shown and the stored key differ, for a host they are the same. Either
	// column must react to the double click.
	void doubleClickFlips_data ()
	{
		QTest::addColumn<QString> ("address");
		QTest::addColumn<QString> ("key");
		QTest::addColumn<int> ("column");

		QTest::newRow ("URL, address column") << Util::GetSslExceptionResource (QUrl { Url }) << UrlKey () << 0;
		QTest::newRow ("URL, state column") << Util::GetSslExceptionResource (QUrl { Url }) << UrlKey () << 1;
		QTest::newRow ("host, address column") << "127.0.0.1" << "127.0.0.1" << 0;
		QTest::newRow ("host, state column") << "127.0.0.1" << "127.0.0.1" << 1;
	}

	void doubleClickFlips ()
	{
		QFETCH (QString, address);
		QFETCH (QString, key);
		QFETCH (int, column);

		WriteDecisions ({ { UrlKey (), false }, { "127.0.0.1", false }, { "other.example", true } });
		AcceptedRejectedDialog dialog;
		dialog.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&dialog));
		const auto view = dialog.findChild<QTreeView*> ("View_");
		const auto& model = *view->model ();

		auto doubleClick = [&]
		{
			// Found anew for each double click instead of being kept from the first.
			const auto& index = FindRow (model, address, column);
			QVERIFY (index.isValid ());
			// The mouse events go to a point in the viewport, so the row has to be visible.
			view->scrollTo (index);
			// A double click as the system delivers it: a click, then the second press.
			const auto& pos = view->visualRect (index).center ();
			QTest::mouseClick (view->viewport (), Qt::LeftButton, {}, pos);
			QTest::mouseDClick (view->viewport (), Qt::LeftButton, {}, pos);
			QTest::mouseRelease (view->viewport (), Qt::LeftButton, {}, pos);
		};

		// The decision starts as false, so the first double click must show "allow" and store
		// true, and the second must bring both back.
		doubleClick ();
		QCOMPARE (FindRow (model, address, 1).data ().toString (), QString { "allow" });
		QCOMPARE (OpenExceptions ()->value (key), QVariant { true });

		doubleClick ();
		QCOMPARE (FindRow (model, address, 1).data ().toString (), QString { "deny" });
		QCOMPARE (OpenExceptions ()->value (key), QVariant { false });

		// The other decisions, and nothing else, are as they were.
		QCOMPARE (OpenExceptions ()->childKeys ().size (), 3);
		QCOMPARE (OpenExceptions ()->value ("other.example"), QVariant { true });
	}

	void remove_data ()
	{
		QTest::addColumn<int> ("sortColumn");
		QTest::addColumn<int> ("sortOrder");
		QTest::addColumn<int> ("answer");

		// A sort column of -1 leaves the rows in the order in which the dialog opened.
		QTest::newRow ("yes, as opened") << -1 << 0 << int { QMessageBox::Yes };
		QTest::newRow ("yes, by address descending") << 0 << int { Qt::DescendingOrder } << int { QMessageBox::Yes };
		QTest::newRow ("yes, by state") << 1 << int { Qt::AscendingOrder } << int { QMessageBox::Yes };
		QTest::newRow ("no") << 0 << int { Qt::DescendingOrder } << int { QMessageBox::No };
	}

	void remove ()
	{
		QFETCH (int, sortColumn);
		QFETCH (int, sortOrder);
		QFETCH (int, answer);

		const QVariantMap decisions { { UrlKey (), true }, { "127.0.0.1", false }, { "kept.example", true }, { "z.example", false } };
		WriteDecisions (decisions);
		AcceptedRejectedDialog dialog;
		dialog.show ();
		const auto view = dialog.findChild<QTreeView*> ("View_");
		const auto button = dialog.findChild<QPushButton*> ("RemoveButton_");
		if (sortColumn >= 0)
			view->sortByColumn (sortColumn, static_cast<Qt::SortOrder> (sortOrder));

		const auto& model = *view->model ();
		const QStringList removed { Util::GetSslExceptionResource (QUrl { Url }), "127.0.0.1", "z.example" };
		for (const auto& address : removed)
			view->selectionModel ()->select (FindRow (model, address, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
		QVERIFY (button->isEnabled ());

		QList<SeenBox> seen;
		{
			// The answerer is set up before the click, as the question opens while the click is
			// being handled, and lives only as long as this block.
			const auto answerer = AnswerBoxes ({}, {}, seen, static_cast<QMessageBox::StandardButton> (answer));
			button->click ();
		}
		QCOMPARE (seen.size (), 1);
		QCOMPARE (seen.at (0).Title_, QString { "Remove exceptions" });
		QCOMPARE (seen.at (0).Text_, QString { "Are you sure you want to remove 3 exception(s)?" });

		if (answer == QMessageBox::Yes)
		{
			QCOMPARE (Column (model, 0), QStringList { "kept.example" });
			QCOMPARE (OpenExceptions ()->childKeys (), QStringList { "kept.example" });
			// The selected rows are gone, so nothing is left for the button to remove.
			QVERIFY (!button->isEnabled ());
		}
		else
		{
			QCOMPARE (model.rowCount (), 4);
			QCOMPARE (OpenExceptions ()->childKeys ().size (), 4);
			// After a "no" the values must be intact as well, not only the number of keys.
			for (auto i = decisions.begin (); i != decisions.end (); ++i)
				QCOMPARE (OpenExceptions ()->value (i.key ()), i.value ());
		}
	}

	void columnWidths ()
	{
		WriteDecisions ({ { "a.example", true } });
		AcceptedRejectedDialog dialog;
		dialog.show ();
		const auto view = dialog.findChild<QTreeView*> ("View_");
		// Retried because the widths settle only once the shown window has been laid out. The
		// state column gets 150 pixels and the address column the rest of the viewport.
		QTRY_COMPARE (view->columnWidth (1), 150);
		QCOMPARE (view->columnWidth (0), view->viewport ()->width () - 150);
		QCOMPARE (dialog.windowTitle (), QString { "Accepted and rejected SSL errors" });
	}
};

QTEST_MAIN (ExceptionsTest)
#include "exceptionstest.moc"
