/*
 * Drives the plug-in's tab through a fake media player and fake services, from the form and its
 * buttons to the progress row and the QML view. Most tests fill Services, build an Adopted over
 * it, open the tab and trigger the toolbar's first action. The discography fixture then either
 * answers by itself or holds its requests until the test calls Answer (), which lets a test look
 * at a check halfway. Results are read from the tab's models, the jobs model, signal spies and
 * recorded warnings. The collection has to be filled before Adopted is built, because its
 * constructor takes the artists over.
 */
#include <QtTest>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <interfaces/ijobholder.h>
#include <util/qml/rastergraphics.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/qmldocument.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <plugins/sornel/hobbrin/checker.h>
#include <plugins/sornel/hobbrin/checkmodel.h>
#include <plugins/sornel/hobbrin/checktab.h>
#include <plugins/sornel/hobbrin/missingmodel.h>
#include <plugins/sornel/hobbrin/plugin.h>
#include <plugins/sornel/hobbrin/progressmodelmanager.h>
#include "hobbrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL::Hobbrin;
using Tests::Services;

namespace
{
	const QByteArray TabClass = "org.Velnor.SORNEL.Hobbrin.CheckTab";

	/** The plug-in adopted by the fake media player, over the test's services. */
	struct Adopted
	{
		Services& S_;
		TestSupport::FakeSornelHost Host_;
		Plugin Plugin_;

		explicit Adopted (Services& s)
		: S_ { s }
		{
			// The host's proxy gets the artists as they are now, before the plug-in is initialised
			// and added. Artists added to the services afterwards don't reach the host.
			Host_.GetSornelProxy ()->Artists_ = s.Sornel_->Artists_;
			Plugin_.Init (s.Proxy_);
			Host_.AddPlugin (&Plugin_);
		}

		// The plug-in is released and pending deletions are carried out while the host, the
		// plug-in object and the services still exist; the members go only after this body.
		~Adopted ()
		{
			Plugin_.Release ();
			TestSupport::FlushDeletes ();
		}

		// Requests the tab and returns the one announced by addNewTab, or null when none was
		// announced. The spy has to exist before the request, as the signal is emitted during the
		// call. An open tab is announced again, so this also returns an existing tab.
		CheckTab* Open ()
		{
			QSignalSpy added { &Plugin_, SIGNAL (addNewTab (QString, QWidget*)) };
			Plugin_.TabOpenRequested (TabClass);
			return added.isEmpty () ? nullptr : qobject_cast<CheckTab*> (added.last ().at (1).value<QWidget*> ());
		}

		QAbstractItemModel* Jobs () const
		{
			return Plugin_.GetJobsModel ();
		}

		// The text of the row's third column, such as "1 of 10", or an empty string while no check
		// has a row.
		QString Progress () const
		{
			return Jobs ()->rowCount () ? Jobs ()->index (0, 2).data ().toString () : QString {};
		}
	};

	// The start action is found by its place, first in the toolbar. On an empty toolbar value (0)
	// gives null instead of failing.
	QAction* StartAction (const CheckTab *tab)
	{
		const auto actions = tab->GetToolBar ()->actions ();
		return actions.value (0);
	}

	// Numbers the artists from 1 and gives each a single album from 2000: a count of 2 adds
	// "Artist 1" with "Album 1" and "Artist 2" with "Album 2". Tests rely on these names when they
	// set releases for an artist.
	void AddArtists (Services& s, int count)
	{
		for (int id = 1; id <= count; ++id)
			s.AddArtist (id, "Artist " + QString::number (id), { { "Album " + QString::number (id), 2000 } });
	}

	/** The first item of the name under the item, delegates of views included. */
	QQuickItem* FindItem (QQuickItem *item, const QString& name)
	{
		if (item->objectName () == name)
			return item;
		// Goes down the visual tree, depth first. The delegates a view creates are visual children
		// of its content item but need not be QObject children of the root, so findChild could
		// miss them.
		for (const auto child : item->childItems ())
			if (const auto found = FindItem (child, name))
				return found;
		return nullptr;
	}

	// The state the QML side sees: empty before the first check, "checking" from its start on, and
	// still "checking" once it has ended.
	QString CheckingState (const CheckTab *tab)
	{
		return tab->GetView ()->rootContext ()->contextProperty ("checkingState").toString ();
	}
}

class TabTest : public QObject
{
	Q_OBJECT
private slots:
	// Qt Test runs this before the other slots, and a failure here skips them all: the tab's view
	// needs the document in place.
	void initTestCase ()
	{
		QVERIFY (!TestSupport::InstallQmlDocument ("sornel/hobbrin/CheckView.qml").isEmpty ());
	}

	void identity ()
	{
		Services s;
		Adopted a { s };
		const auto& plugin = a.Plugin_;
		QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.SORNEL.Hobbrin" });
		QCOMPARE (plugin.GetName (), QString { "SORNEL Hobbrin" });
		QCOMPARE (plugin.GetInfo (), QString { "Check if your collection misses some albums or EPs!" });
		QVERIFY (plugin.GetIcon ().isNull ());
		QVERIFY (plugin.GetProvidedFeatures ().isEmpty ());
		QVERIFY (plugin.GetRequiredFeatures ().isEmpty ());
		QVERIFY (plugin.GetOptionalFeatures ().isEmpty ());
		QCOMPARE (plugin.GetPluginClasses (), QSet<QByteArray> { "org.Velnor.SORNEL.General" });
		QCOMPARE (a.Host_.AdoptedWithProxy (), QStringList { "org.Velnor.SORNEL.Hobbrin" });

		const auto& classes = plugin.GetTabClasses ();
		QCOMPARE (classes.size (), 1);
		const auto& tc = classes.at (0);
		QCOMPARE (tc.TabClass_, TabClass);
		QCOMPARE (tc.VisibleName_, plugin.GetName ());
		QCOMPARE (tc.Description_, plugin.GetInfo ());
		QVERIFY (tc.Icon_.isNull ());
		QCOMPARE (tc.Priority_, quint16 { 0 });
		QCOMPARE (static_cast<int> (tc.Features_), 3);

		// The cast works only if the plug-in declares the interface to Qt's meta-object system;
		// inheriting from it is not enough.
		QVERIFY (qobject_cast<IJobHolder*> (&a.Plugin_));
		QCOMPARE (a.Jobs ()->rowCount (), 0);
	}

	// A request for a foreign class must leave a warning that names the class and must neither add
	// nor raise a tab.
	void unknownTabClass ()
	{
		Services s;
		Adopted a { s };
		QSignalSpy added { &a.Plugin_, SIGNAL (addNewTab (QString, QWidget*)) };
		QSignalSpy raised { &a.Plugin_, SIGNAL (raiseTab (QWidget*)) };
		TestSupport::WarningRecorder warnings;
		a.Plugin_.TabOpenRequested ("org.Velnor.SORNEL.Hobbrin.Other");
		QCOMPARE (warnings.Containing ("unknown tab class").size (), 1);
		QVERIFY (warnings.Containing ("unknown tab class").at (0).contains ("org.Velnor.SORNEL.Hobbrin.Other"));
		QCOMPARE (added.size (), 0);
		QCOMPARE (raised.size (), 0);
	}

	void secondRequestShowsTheSameTab ()
	{
		Services s;
		AddArtists (s, 2);
		Adopted a { s };
		QSignalSpy added { &a.Plugin_, SIGNAL (addNewTab (QString, QWidget*)) };
		QSignalSpy raised { &a.Plugin_, SIGNAL (raiseTab (QWidget*)) };
		a.Plugin_.TabOpenRequested (TabClass);
		a.Plugin_.TabOpenRequested (TabClass);
		// Both requests emit both signals, so there are two of each, and all four carry the same
		// widget.
		QCOMPARE (added.size (), 2);
		QCOMPARE (raised.size (), 2);
		const auto tab = added.at (0).at (1).value<QWidget*> ();
		QVERIFY (qobject_cast<CheckTab*> (tab));
		QCOMPARE (added.at (0).at (0).toString (), QString { "Hobbrin" });
		QCOMPARE (added.at (1).at (1).value<QWidget*> (), tab);
		QCOMPARE (raised.at (0).at (0).value<QWidget*> (), tab);
		QCOMPARE (raised.at (1).at (0).value<QWidget*> (), tab);

		const auto itw = qobject_cast<ITabWidget*> (tab);
		QCOMPARE (itw->GetOwnerPlugin (), &a.Plugin_);
		QCOMPARE (itw->GetTabClassInfo ().TabClass_, TabClass);
		QVERIFY (itw->GetTabMenuActions ().isEmpty ());
		QVERIFY (itw->GetWindowMenus ().isEmpty ());
		QCOMPARE (qobject_cast<CheckTab*> (tab)->GetCheckModel ()->rowCount (), 2);
	}

	void form ()
	{
		Services s;
		Adopted a { s };
		const auto tab = a.Open ();
		QVERIFY (tab);
		QCOMPARE (tab->windowTitle (), QString {});
		QCOMPARE (tab->findChild<QPushButton*> ("SelectAll_")->text (), QString { "Select all" });
		QCOMPARE (tab->findChild<QPushButton*> ("SelectNone_")->text (), QString { "Select none" });
		QCOMPARE (tab->findChild<QGroupBox*> ("RelTypeBox_")->title (), QString { "Release types" });

		const QList<std::tuple<QString, QString, bool>> boxes
		{
			{ "Album_", "Album", true }, { "EP_", "EP", true }, { "Single_", "Single", false },
			{ "Compilation_", "Compilation", false }, { "Live_", "Live", false },
			{ "Soundtrack_", "Soundtrack", false }, { "Other_", "Other", false }
		};
		const auto group = tab->findChild<QGroupBox*> ("RelTypeBox_");
		// The count makes the test fail when a box is added to the group without being listed
		// above.
		QCOMPARE (group->findChildren<QCheckBox*> ().size (), boxes.size ());
		for (const auto& [name, text, checked] : boxes)
		{
			const auto box = group->findChild<QCheckBox*> (name);
			QVERIFY2 (box, qPrintable (name));
			QCOMPARE (box->text (), text);
			QCOMPARE (box->isChecked (), checked);
		}

		const auto viewHolder = tab->findChild<QWidget*> ("CheckViewWidget_");
		QVERIFY (viewHolder);
		// The QML view is put into the form's placeholder widget, and with zero margins on both
		// layouts it fills the space to the edges.
		QCOMPARE (tab->GetView ()->parentWidget (), viewHolder);
		QCOMPARE (viewHolder->layout ()->contentsMargins (), QMargins {});
		QCOMPARE (tab->layout ()->contentsMargins (), QMargins {});

		const auto start = StartAction (tab);
		QVERIFY (start);
		QCOMPARE (start->text (), QString { "Start" });
		QCOMPARE (start->property ("ActionIcon").toString (), QString { "system-run" });
		QVERIFY (start->isEnabled ());
	}

	// The first column names the boxes to flip, not the boxes to tick. The form starts with Album
	// and EP on, kinds 0 and 1, so flipping Album_, Live_ and Other_ takes 0 away, keeps 1 and
	// adds 4 and 6.
	void releaseKinds_data ()
	{
		QTest::addColumn<QStringList> ("toggled");
		QTest::addColumn<QList<int>> ("kinds");

		QTest::newRow ("the form's defaults") << QStringList {} << QList<int> { 0, 1 };
		QTest::newRow ("every box cleared") << QStringList { "Album_", "EP_" } << QList<int> {};
		QTest::newRow ("every box") << QStringList { "Single_", "Compilation_", "Live_", "Soundtrack_", "Other_" }
				<< QList<int> { 0, 1, 2, 3, 4, 5, 6 };
		QTest::newRow ("some") << QStringList { "Album_", "Live_", "Other_" } << QList<int> { 1, 4, 6 };
	}

	void releaseKinds ()
	{
		QFETCH (QStringList, toggled);
		QFETCH (QList<int>, kinds);

		Services s;
		AddArtists (s, 1);
		s.Disco_.SetAutoAnswer (true);
		Adopted a { s };
		const auto tab = a.Open ();
		for (const auto& name : toggled)
			tab->findChild<QCheckBox*> (name)->toggle ();

		QSignalSpy started { tab, &CheckTab::checkStarted };
		StartAction (tab)->trigger ();
		// The signal comes during trigger (), so the checker can be asked for its types at once,
		// before the event loop runs. A check also starts with no type ticked, which gives an
		// empty list.
		QCOMPARE (started.size (), 1);
		QList<int> given;
		for (const auto kind : started.at (0).at (0).value<Checker*> ()->GetTypes ())
			given << kind;
		QCOMPARE (given, kinds);
		// The check is left to finish before the tab and the services it uses are torn down.
		QTRY_VERIFY_WITH_TIMEOUT (!tab->IsRunning (), 30000);
	}

	void selectButtons ()
	{
		Services s;
		AddArtists (s, 3);
		Adopted a { s };
		const auto tab = a.Open ();
		const auto model = tab->GetCheckModel ();
		// Artists start out scheduled, so clearing comes first; selecting all at the start would
		// change nothing and prove nothing.
		QTest::mouseClick (tab->findChild<QPushButton*> ("SelectNone_"), Qt::LeftButton);
		QCOMPARE (Tests::Column (model, CheckModel::Scheduled), (QVariantList { false, false, false }));
		QTest::mouseClick (tab->findChild<QPushButton*> ("SelectAll_"), Qt::LeftButton);
		QCOMPARE (Tests::Column (model, CheckModel::Scheduled), (QVariantList { true, true, true }));
	}

	// Follows the row step by step by answering the requests by hand. The row is there as soon as
	// the action is triggered, while the first request is sent only once the event loop runs.
	void progressRowFollowsTheCheck ()
	{
		Services s;
		AddArtists (s, 10);
		Adopted a { s };
		const auto tab = a.Open ();
		QSignalSpy inserted { a.Jobs (), &QAbstractItemModel::rowsInserted };

		StartAction (tab)->trigger ();
		QCOMPARE (a.Jobs ()->rowCount (), 1);
		QCOMPARE (inserted.size (), 1);
		QCOMPARE (a.Jobs ()->index (0, 0).data ().toString (), QString { "Checking new releases of 10 artist(s)..." });
		QCOMPARE (a.Jobs ()->index (0, 1).data ().toString (), QString { "Checking..." });
		QCOMPARE (a.Progress (), QString { "0 of 10" });
		for (int column = 0; column < 3; ++column)
		{
			QCOMPARE (a.Jobs ()->index (0, column).data (JobHolderRowRole).value<JobHolderRow> (), ProcessProgressRow);
			QVERIFY (!(a.Jobs ()->index (0, column).flags () & Qt::ItemIsEditable));
		}

		// One request is waiting although ten artists are scheduled: the next artist is asked
		// about only after the previous answer.
		QTRY_COMPARE_WITH_TIMEOUT (s.Disco_.WaitingCount (), 1, 30000);
		QCOMPARE (a.Progress (), QString { "0 of 10" });
		QVERIFY (s.Disco_.Answer (0));
		QCOMPARE (a.Progress (), QString { "1 of 10" });
		const auto state = a.Jobs ()->index (0, 2).data (ProcessStateRole).value<ProcessStateInfo> ();
		QCOMPARE (state.Done_, qint64 { 1 });
		QCOMPARE (state.Total_, qint64 { 10 });

		// Each answer brings the next request before Answer () returns, so request 0 is there
		// every time without waiting. The tenth answer of the check removes the row and enables
		// the action within the same call.
		for (int i = 1; i < 10; ++i)
			QVERIFY (s.Disco_.Answer (0));
		QCOMPARE (a.Jobs ()->rowCount (), 0);
		QVERIFY (!tab->IsRunning ());
		QVERIFY (StartAction (tab)->isEnabled ());
	}

	// An empty check still goes through a full start and end. Starting drops the unscheduled
	// artists, which leaves no rows and "0 of 0", and the end comes later through the event loop,
	// so the disabled action and the row can be seen in between.
	void startWithNothingScheduled ()
	{
		Services s;
		AddArtists (s, 3);
		Adopted a { s };
		const auto tab = a.Open ();
		QSignalSpy inserted { a.Jobs (), &QAbstractItemModel::rowsInserted };
		QSignalSpy removed { a.Jobs (), &QAbstractItemModel::rowsRemoved };
		QSignalSpy running { tab, &CheckTab::runningStateChanged };

		tab->on_SelectNone__released ();
		StartAction (tab)->trigger ();
		QCOMPARE (tab->GetCheckModel ()->rowCount (), 0);
		QVERIFY (!StartAction (tab)->isEnabled ());
		QCOMPARE (a.Progress (), QString { "0 of 0" });

		// Waits for the removal signal rather than for an empty model. The spies then show exactly
		// one row inserted and removed, and one change to running and back.
		QTRY_COMPARE_WITH_TIMEOUT (removed.size (), 1, 30000);
		QCOMPARE (inserted.size (), 1);
		QCOMPARE (a.Jobs ()->rowCount (), 0);
		QVERIFY (StartAction (tab)->isEnabled ());
		QCOMPARE (running.size (), 2);
		QCOMPARE (running.at (0).at (0).toBool (), true);
		QCOMPARE (running.at (1).at (0).toBool (), false);
		QVERIFY (s.Disco_.Asked ().isEmpty ());
	}

	// With no service plug-in at all the check must still end: one warning, the row removed and
	// the action enabled again. As in the empty check, the end comes only after the event loop has
	// run.
	void noProviderEndsThroughTheTabAndTheRow ()
	{
		Services s { Services::With { false, false, false } };
		AddArtists (s, 2);
		Adopted a { s };
		const auto tab = a.Open ();
		QSignalSpy removed { a.Jobs (), &QAbstractItemModel::rowsRemoved };
		TestSupport::WarningRecorder warnings;

		StartAction (tab)->trigger ();
		QCOMPARE (a.Progress (), QString { "0 of 2" });
		QTRY_COMPARE_WITH_TIMEOUT (removed.size (), 1, 30000);
		QCOMPARE (warnings.Containing ("no providers :(").size (), 1);
		QVERIFY (!tab->IsRunning ());
		QVERIFY (StartAction (tab)->isEnabled ());
	}

	// Uses the progress manager without the plug-in, as two checkers at a time are needed here.
	// The parent owns both and is declared after the model, so they are deleted before the model
	// they point to.
	void secondCheckerWhileTheRowIsShown ()
	{
		Services s;
		AddArtists (s, 2);
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		QObject parent;
		const auto first = new Checker { &model, {}, s.Sornel_, s.Proxy_, &parent };
		const auto second = new Checker { &model, {}, s.Sornel_, s.Proxy_, &parent };

		ProgressModelManager manager;
		manager.handleCheckStarted (first);
		QCOMPARE (manager.GetModel ()->index (0, 2).data ().toString (), QString { "0 of 2" });

		TestSupport::WarningRecorder warnings;
		// The row belongs to the first checker until that one ends. A second one gets a warning
		// and no row of its own.
		manager.handleCheckStarted (second);
		QCOMPARE (warnings.Containing ("seems like a check is already in progress").size (), 1);
		QCOMPARE (manager.GetModel ()->rowCount (), 1);

		// The second checker's steps do not reach the row; the first one's end removes it.
		QTRY_COMPARE_WITH_TIMEOUT (s.Disco_.WaitingCount (), 2, 30000);
		// The requests wait in the order the checkers were made, so 1 is the second checker's and
		// 0 the first one's. Answering 1 leaves the row at "0 of 2"; answering 0 moves it to "1 of
		// 2".
		QVERIFY (s.Disco_.Answer (1));
		QCOMPARE (manager.GetModel ()->index (0, 2).data ().toString (), QString { "0 of 2" });
		QVERIFY (s.Disco_.Answer (0));
		QCOMPARE (manager.GetModel ()->index (0, 2).data ().toString (), QString { "1 of 2" });
		while (s.Disco_.WaitingCount ())
			QVERIFY (s.Disco_.Answer (0));
		QCOMPARE (manager.GetModel ()->rowCount (), 0);
	}

	void closingDuringACheckKeepsTheTab ()
	{
		Services s;
		AddArtists (s, 2);
		// The first release matches the artist's own album, the second is missing from the
		// collection. This puts artist 1 into the missing model after the first answer.
		s.Disco_.SetReleases ("Artist 1", { Fixture::DiscoProvider::MakeRelease ("n1", "Album 1", 2000),
				Fixture::DiscoProvider::MakeRelease ("n2", "Not Here", 2004) });
		Adopted a { s };
		QSignalSpy removeTab { &a.Plugin_, SIGNAL (removeTab (QWidget*)) };
		const auto tab = a.Open ();
		QPointer<CheckTab> guard { tab };

		StartAction (tab)->trigger ();
		QTRY_COMPARE_WITH_TIMEOUT (s.Disco_.WaitingCount (), 1, 30000);
		QVERIFY (s.Disco_.Answer (0));

		// During a check the tab asks to be removed from the window but stays alive. Flushing the
		// deferred deletions would destroy it if it had scheduled its own deletion, so the guard
		// shows that it did not.
		tab->Remove ();
		QCOMPARE (removeTab.size (), 1);
		QCOMPARE (removeTab.at (0).at (0).value<QWidget*> (), tab);
		TestSupport::FlushDeletes ();
		QVERIFY (guard);

		// Opening again brings back the same object, still running and with the result found
		// before it was closed.
		QCOMPARE (a.Open (), tab);
		QVERIFY (!StartAction (tab)->isEnabled ());
		QCOMPARE (Tests::Column (tab->GetMissingModel (), CheckModel::ArtistId), QVariantList { 1 });

		QVERIFY (s.Disco_.Answer (0));
		QVERIFY (StartAction (tab)->isEnabled ());

		// Closed while idle, it goes.
		tab->Remove ();
		TestSupport::FlushDeletes ();
		QVERIFY (!guard);
		QVERIFY (a.Open () != nullptr);
	}

	void secondCheckKeepsTheRemainingArtists ()
	{
		Services s;
		AddArtists (s, 3);
		s.Disco_.SetAutoAnswer (true);
		Adopted a { s };
		const auto tab = a.Open ();
		// Artist 2 is dropped from the model when the check starts, so the second check asks about
		// 1 and 3 only. The Asked () list below holds both runs one after the other.
		tab->GetCheckModel ()->setArtistScheduled (2, false);
		StartAction (tab)->trigger ();
		QTRY_VERIFY_WITH_TIMEOUT (!tab->IsRunning (), 30000);
		QCOMPARE (Tests::Column (tab->GetCheckModel (), CheckModel::ArtistId), (QVariantList { 1, 3 }));

		StartAction (tab)->trigger ();
		QTRY_VERIFY_WITH_TIMEOUT (!tab->IsRunning (), 30000);
		QCOMPARE (s.Disco_.Asked (), (QStringList { "Artist 1", "Artist 3", "Artist 1", "Artist 3" }));
		QCOMPARE (a.Jobs ()->rowCount (), 0);
	}

	// Names from the collection and from the discography service are shown as text: markup
	// in them loads nothing.
	void outsideNamesShowAsText ()
	{
		TestSupport::LoopbackHttpServer server;
		QVERIFY (server.Start ());
		QByteArray png;
		{
			QBuffer buffer { &png };
			QImage image { 8, 8, QImage::Format_RGB32 };
			image.fill (Qt::red);
			QVERIFY (buffer.open (QIODevice::WriteOnly) && image.save (&buffer, "PNG"));
		}
		// The images in the names are really served, so markup that took effect would show up as
		// an ordinary request.
		for (const auto& path : { "/in-artist.png", "/in-release.png", "/picture.png" })
			server.SetResponse (path, { 200, png, { { "Content-Type", "image/png" } } });
		const auto& markup = [&] (const QString& path)
		{
			return QString { "<img src=\"%1\">" }.arg (server.GetUrl (path).toString ());
		};

		Services s { { true, false, true } };
		const auto& artist = markup ("/in-artist.png") + "Artist";
		s.AddArtist (1, artist, { { "Album", 2000 } });
		// The key has to be the artist's name with its markup, as this is the name the check asks
		// for. Only the second release is missing, which brings its name into the checked list.
		s.Disco_.SetReleases (artist, { Fixture::DiscoProvider::MakeRelease ("n1", "Album", 2000),
				Fixture::DiscoProvider::MakeRelease ("n2", markup ("/in-release.png") + "Missing", 2004) });
		s.Disco_.SetAutoAnswer (true);
		s.Bio_.SetPicture (artist, server.GetUrl ("/picture.png"));
		s.Bio_.SetAutoAnswer (true);
		Adopted a { s };

		const auto tab = a.Open ();
		// The view is given a size and shown, since a list view creates delegates for the area it
		// covers and names that are never laid out would prove nothing.
		tab->resize (904, 666);
		tab->show ();
		const auto view = tab->GetView ();
		QTRY_COMPARE_WITH_TIMEOUT (view->status (), QQuickWidget::Ready, 30000);
		StartAction (tab)->trigger ();
		QTRY_VERIFY_WITH_TIMEOUT (!tab->IsRunning (), 30000);
		const auto checked = view->rootObject ()->findChild<QQuickItem*> ("checkedListView");
		QTRY_COMPARE_WITH_TIMEOUT (checked->property ("count").toInt (), 1, 30000);

		const auto& paths = [&]
		{
			QList<QByteArray> result;
			for (const auto& request : server.GetRequests ())
				result << request.GetPath ();
			return result;
		};
		// The artist's picture is loaded after the names were laid out.
		QTRY_VERIFY_WITH_TIMEOUT (paths ().contains ("/picture.png"), 30000);
		// Rendering once more and handling pending events gives a late image request the chance to
		// arrive before the count.
		view->grabFramebuffer ();
		QCoreApplication::processEvents ();
		// The request for the artist's picture has shown that the view does reach the server, so a
		// count of zero here means that the names loaded nothing.
		QCOMPARE (paths ().count ("/in-artist.png") + paths ().count ("/in-release.png"), 0);
	}

	void viewLoadsAndFollowsTheCheck ()
	{
		Services s;
		AddArtists (s, 2);
		s.Disco_.SetReleases ("Artist 1", { Fixture::DiscoProvider::MakeRelease ("n1", "Album 1", 2000),
				Fixture::DiscoProvider::MakeRelease ("n2", "Not Here", 2004) });
		s.Disco_.SetAutoAnswer (true);
		Adopted a { s };

		TestSupport::WarningRecorder warnings;
		const auto tab = a.Open ();
		tab->resize (904, 666);
		tab->show ();
		const auto view = tab->GetView ();
		QTRY_COMPARE_WITH_TIMEOUT (view->status (), QQuickWidget::Ready, 30000);
		// The offscreen platform's own note on showing a window aside.
		const auto& viewWarnings = warnings.Warnings ().filter (QRegularExpression { "^(?!This plugin does not support)" });
		QVERIFY2 (viewWarnings.isEmpty (), qPrintable (viewWarnings.join ('\n')));
		QVERIFY (view->source ().toLocalFile ().endsWith ("share/qml5/sornel/hobbrin/CheckView.qml"));

		const auto root = view->rootObject ();
		QVERIFY (root);
		QCOMPARE (CheckingState (tab), QString {});
		const auto artists = root->findChild<QQuickItem*> ("artistsListView");
		const auto checked = root->findChild<QQuickItem*> ("checkedListView");
		QVERIFY (artists && checked);
		QTRY_COMPARE_WITH_TIMEOUT (artists->property ("count").toInt (), 2, 30000);
		QCOMPARE (checked->property ("count").toInt (), 0);
		const auto stateText = root->findChild<QQuickItem*> ("stateText");
		// Only a change of the text is tested, not its wording, so the idle text is kept for
		// comparison.
		const auto idleText = stateText->property ("text").toString ();

		StartAction (tab)->trigger ();
		QCOMPARE (CheckingState (tab), QString { "checking" });
		QTRY_VERIFY_WITH_TIMEOUT (stateText->property ("text").toString () != idleText, 30000);
		QTRY_VERIFY_WITH_TIMEOUT (!tab->IsRunning (), 30000);
		QCOMPARE (CheckingState (tab), QString { "checking" });
		// Artist 1 lacks "Not Here", while no releases were set for artist 2, so one artist is
		// listed.
		QTRY_COMPARE_WITH_TIMEOUT (checked->property ("count").toInt (), 1, 30000);

		// A click on the missing release previews it in the player.
		const auto release = FindItem (root, "releaseDelegate");
		QVERIFY (release);
		// A delegate can exist before it is laid out. With a width of 0 the computed centre would
		// lie on its edge and the click could miss it.
		QTRY_VERIFY_WITH_TIMEOUT (release->isVisible () && release->width () > 0, 30000);
		// The root item's scene starts at the view widget's top left corner, so scene coordinates
		// serve as the position of the click.
		const auto& centre = release->mapToScene ({ release->width () / 2, release->height () / 2 }).toPoint ();
		QTest::mouseClick (view, Qt::LeftButton, {}, centre);
		const auto& previews = a.Host_.GetSornelProxy ()->Previews_;
		QTRY_COMPARE_WITH_TIMEOUT (previews.size (), 1, 30000);
		QCOMPARE (previews.at (0).Release_, QString { "Not Here" });
		QCOMPARE (previews.at (0).Artist_, QString { "Artist 1" });

		// The artist rows schedule and unschedule, the buttons select all and none.
		const auto artistRow = FindItem (root, "artistDelegate");
		QVERIFY (artistRow);
		QTest::mouseClick (view, Qt::LeftButton, {}, artistRow->mapToScene ({ 8, artistRow->height () / 2 }).toPoint ());
		QTRY_COMPARE_WITH_TIMEOUT (Tests::Value (tab->GetCheckModel (), 0, CheckModel::Scheduled).toBool (), false, 30000);
		// Row 0 has just been unscheduled, so selecting all has something to change, and selecting
		// none then has to change both rows. The order of the pairs matters for that.
		for (const auto& [name, scheduled] : { std::pair { "selectAllButton", true }, { "selectNoneButton", false } })
		{
			const auto button = FindItem (root, name);
			QVERIFY2 (button, name);
			QTest::mouseClick (view, Qt::LeftButton, {}, button->mapToScene ({ button->width () / 2, button->height () / 2 }).toPoint ());
			QTRY_COMPARE_WITH_TIMEOUT (Tests::Column (tab->GetCheckModel (), CheckModel::Scheduled),
					(QVariantList { scheduled, scheduled }), 30000);
		}
		QVERIFY2 (warnings.Containing ("view errors:").isEmpty (), qPrintable (warnings.Warnings ().join ('\n')));
	}
};

int main (int argc, char **argv)
{
	// Called before the application object is made, which is why the test has its own main instead
	// of a Qt Test macro that would create the application first.
	Util::UseRasterGraphics ();
	QApplication app { argc, argv };
	TabTest test;
	return QTest::qExec (&test, argc, argv);
}

#include "tabtest.moc"
