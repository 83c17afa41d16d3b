/*
 * Tests the popup that lists hidden items and deletes itself, from its construction to clicks and
 * mouse events. The view looks for its QML document while it is being constructed, so each test
 * first installs, removes or breaks the copy beside the test program and only then makes a view.
 * Views expected to delete themselves are released from their unique_ptr and watched through a
 * QPointer; the others stay owned by the test. The fake theme managers and the two core proxies
 * are set up once and shared.
 */
#include <QtTest>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardItemModel>
#include <QTimer>
#include <util/qml/unhidelistmodel.h>
#include <util/qml/unhidelistviewbase.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakecolorthememanager.h>
#include <tests/support/core/fakeiconthememanager.h>
#include <tests/support/flushdeletes.h>

namespace Velnor::Util
{
	namespace
	{
		// Where the view looks for its document, beside the test program.
		QString InstalledDocument ()
		{
			return QCoreApplication::applicationDirPath () + "/share/qml5/common/UnhideListView.qml";
		}

		bool InstallDocument ()
		{
			const auto& target = InstalledDocument ();
			// QFile::copy () does not overwrite, so an older or deliberately broken copy has to go
			// first.
			QFile::remove (target);
			QDir {}.mkpath (QFileInfo { target }.absolutePath ());
			return QFile::copy (qEnvironmentVariable ("VELNOR_BINARY_DIR") + "/bin/share/qml5/common/UnhideListView.qml", target);
		}

		QStandardItem* MakeItem (const QString& cls, const QString& name, const QString& icon)
		{
			// The item belongs to the caller until it is appended to a model, which then owns it.
			const auto item = new QStandardItem;
			item->setData (cls, UnhideListModel::ItemClass);
			item->setData (name, UnhideListModel::ItemName);
			item->setData (name + " description", UnhideListModel::ItemDescription);
			item->setData (icon, UnhideListModel::ItemIcon);
			return item;
		}

		// Delegates are visual children only.
		QQuickItem* FindItem (QQuickItem *root, const QString& name)
		{
			// Searches depth first and counts the root itself; nullptr means that no item has the
			// name, or not yet while delegates are still being created.
			if (root->objectName () == name)
				return root;
			for (const auto child : root->childItems ())
				if (const auto found = FindItem (child, name))
					return found;
			return nullptr;
		}

		QPoint CenterOf (QQuickItem *item)
		{
			// Scene coordinates are also those of the QQuickWidget, so the point can be given to
			// mouseClick () as it is.
			return item->mapToScene ({ item->width () / 2, item->height () / 2 }).toPoint ();
		}
	}

	class UnhideTest : public QObject
	{
		Q_OBJECT

		TestSupport::FakeIconThemeManager Icons_;
		TestSupport::FakeColorThemeManager Colors_;
		TestSupport::FakeCoreProxy_ptr Proxy_;
		// Views that are shown get no icons: Qt's software scene graph never
		// frees the textures of a destroyed QQuickWidget.
		TestSupport::FakeIconThemeManager NoIcons_;
		TestSupport::FakeCoreProxy_ptr ShownProxy_;

		std::unique_ptr<UnhideListViewBase> MakeView (int& fillerCalls, bool shown = false)
		{
			// The filler keeps a reference to the counter, so the caller's variable has to outlive
			// its use. Each call adds one row, "First", which makes it the first row of a new
			// view.
			return std::make_unique<UnhideListViewBase> (shown ? ShownProxy_ : Proxy_,
					[&fillerCalls] (QStandardItemModel *model)
					{
						++fillerCalls;
						model->appendRow (MakeItem ("org.Test.First", "First", "edit-copy"));
					});
		}
	private slots:
		void initTestCase ()
		{
			// Shown views render without OpenGL, which the offscreen platform lacks.
			QQuickWindow::setSceneGraphBackend (QSGRendererInterface::Software);

			// The two proxies share the colours and differ only in their icon manager; MakeView ()
			// picks one by its "shown" argument.
			Proxy_ = TestSupport::FakeCoreProxy::Make ();
			Proxy_->IconThemeManager_ = &Icons_;
			Proxy_->ColorThemeManager_ = &Colors_;
			ShownProxy_ = TestSupport::FakeCoreProxy::Make ();
			ShownProxy_->IconThemeManager_ = &NoIcons_;
			ShownProxy_->ColorThemeManager_ = &Colors_;
			Colors_.SetColor ("TextView", "TopColor", Qt::white);
			QPixmap px { 32, 32 };
			px.fill (Qt::red);
			Icons_.Icons_ ["edit-copy"] = QIcon { px };
			Icons_.Icons_ ["window-close"] = QIcon { px };
			NoIcons_.Missing_ = { "edit-copy", "window-close" };
		}

		void cleanupTestCase ()
		{
			// brokenDocumentDeletes () leaves its file in place, so the clean-up is done here.
			QFile::remove (InstalledDocument ());
		}

		void missingDocument ()
		{
			// A copy from an earlier run would let the lookup succeed.
			QFile::remove (InstalledDocument ());
			// Expected messages have to be announced before the view is made, and one that does
			// not arrive fails the test. The lookup warns first, then the constructor.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to find \"common\" \"UnhideListView.qml\"$" });
			// The compilers spell the argument types apart.
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression { R"(^Velnor::Util::UnhideListViewBase::UnhideListViewBase\(const .*ICoreProxy_ptr&, const .*ModelFiller_f&, QWidget\*\) file not found$)" });

			int fillerCalls = 0;
			// Released because the view deletes itself; a unique_ptr would delete it a second
			// time.
			const auto view = MakeView (fillerCalls).release ();
			QPointer<UnhideListViewBase> guard { view };
			QSignalSpy spy { view, &UnhideListViewBase::itemUnhideRequested };
			// The filler runs before the file is looked up, so it is called even though the
			// document is missing.
			QCOMPARE (fillerCalls, 1);
			// deleteLater () has only queued the deletion, so the view must survive its
			// constructor and go when the deferred deletes are run.
			QVERIFY (guard);
			TestSupport::FlushDeletes ();
			QVERIFY (!guard);
			QCOMPARE (spy.count (), 0);
		}

		void loadsDocument ()
		{
			QVERIFY (InstallDocument ());

			int fillerCalls = 0;
			auto view = MakeView (fillerCalls);
			QCOMPARE (fillerCalls, 1);
			// This row arrives after the document was loaded, so the count of 2 below also shows
			// that the list follows later changes of the model.
			view->SetItems ({ MakeItem ("org.Test.Second", "Second", "edit-copy") });

			// A local file is loaded within setSource (), so the status is settled as soon as the
			// constructor returns.
			QCOMPARE (view->status (), QQuickWidget::Ready);
			QVERIFY (view->windowFlags () & Qt::ToolTip);
			QVERIFY (view->testAttribute (Qt::WA_TranslucentBackground));
			const auto root = view->rootObject ();
			QVERIFY (root);
			// property () gives an invalid value for a name the root does not have, so this checks
			// that the root has a gradient property, whatever its value.
			QCOMPARE (root->property ("gradient").isValid (), true);

			const auto list = root->findChild<QQuickItem*> ("itemsView");
			QVERIFY (list);
			QCOMPARE (list->property ("count").toInt (), 2);

			// The icons come from the theme through "ThemeIcons".
			QTRY_VERIFY (Icons_.Asked_.contains ("edit-copy"));
		}

		void clickUnhidesItem ()
		{
			QVERIFY (InstallDocument ());
			int fillerCalls = 0;
			auto view = MakeView (fillerCalls, true);
			view->resize (420, 200);
			view->show ();
			QVERIFY (QTest::qWaitForWindowExposed (view.get ()));

			QSignalSpy spy { view.get (), &UnhideListViewBase::itemUnhideRequested };
			QQuickItem *item = nullptr;
			// The list creates its delegates in its own time, so the search is repeated until the
			// item turns up. The inner parentheses keep the assignment one condition, and the
			// found pointer is used for the click.
			QTRY_VERIFY ((item = FindItem (view->rootObject (), "item_org.Test.First")));
			QTest::mouseClick (view.get (), Qt::LeftButton, {}, CenterOf (item));
			QTRY_COMPARE (spy.count (), 1);
			// The signal carries the item's class, not the name shown to the user.
			QCOMPARE (spy.at (0).at (0).toString (), QString { "org.Test.First" });
		}

		void closeRequestDeletes ()
		{
			QVERIFY (InstallDocument ());
			int fillerCalls = 0;
			const auto view = MakeView (fillerCalls, true).release ();
			QPointer<UnhideListViewBase> guard { view };
			view->resize (420, 200);
			view->show ();
			QVERIFY (QTest::qWaitForWindowExposed (view));

			// Unlike the delegates, the button is reachable through the object tree, so findChild
			// () is enough.
			const auto button = view->rootObject ()->findChild<QQuickItem*> ("closeButton");
			QVERIFY (button);
			QTest::mouseClick (view, Qt::LeftButton, {}, CenterOf (button));
			// Waiting runs the event loop, which the queued deletion needs.
			QTRY_VERIFY (!guard);
		}

		// The mouse leaving starts the countdown, coming back stops it.
		void deletedAfterTheMouseLeft ()
		{
			QVERIFY (InstallDocument ());
			int fillerCalls = 0;
			const auto view = MakeView (fillerCalls, true).release ();
			QPointer<UnhideListViewBase> guard { view };
			view->resize (420, 200);
			view->show ();
			QVERIFY (QTest::qWaitForWindowExposed (view));

			// The timer is a child of the mixin, which is itself a child of the view and is
			// recognised by its class name.
			QTimer *countdown = nullptr;
			for (const auto child : view->children ())
				if (child->inherits ("Velnor::Util::UnhoverDeleteMixin"))
					countdown = child->findChild<QTimer*> ();
			QVERIFY (countdown);
			// Showing the view alone must not start the countdown, or a popup the mouse never
			// reached would vanish.
			QVERIFY (!countdown->isActive ());

			QEvent enter { QEvent::Enter };
			QEvent leave { QEvent::Leave };
			// sendEvent () delivers at once, so the timer can be checked right after it, and the
			// result does not depend on where the real pointer is.
			QCoreApplication::sendEvent (view, &enter);
			QCoreApplication::sendEvent (view, &leave);
			QVERIFY (countdown->isActive ());
			QCOMPARE (countdown->interval (), 800);
			QCoreApplication::sendEvent (view, &enter);
			QVERIFY (!countdown->isActive ());

			QElapsedTimer timer;
			// Started before the mouse leaves, so the measured time cannot come out shorter than
			// the countdown itself.
			timer.start ();
			QCoreApplication::sendEvent (view, &leave);
			QTRY_VERIFY_WITH_TIMEOUT (!guard, 30000);
			// Qt's coarse timers may fire up to 5 % early (and drop a part of a millisecond):
			// 800 ms fire after 759 ms at the earliest, however loaded the machine.
			QVERIFY2 (timer.elapsed () >= 759, qPrintable (QString::number (timer.elapsed ())));
		}

		void brokenDocumentDeletes ()
		{
			const auto& target = InstalledDocument ();
			QFile::remove (target);
			QFile file { target };
			QVERIFY (file.open (QIODevice::WriteOnly));
			// The closing brace is missing on purpose: the file is found, but no root object can
			// be created from it.
			file.write ("import QtQuick 2.5\nRectangle {\n");
			// Closing writes the buffered text out before the view reads the file.
			file.close ();

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "UnhideListViewBase.* cannot load " });
			int fillerCalls = 0;
			const auto view = MakeView (fillerCalls).release ();
			QPointer<UnhideListViewBase> guard { view };
			TestSupport::FlushDeletes ();
			QVERIFY (!guard);
		}
	};
}

QTEST_MAIN (Velnor::Util::UnhideTest)
#include "unhidetest.moc"
