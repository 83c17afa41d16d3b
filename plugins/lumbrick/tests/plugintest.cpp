/*
 * Runs the plug-in against a fake core proxy and shows its quark in a fake quark host, from
 * finding the QML document to a drop that reaches a data filter. Each test calls Init itself,
 * takes the quark component from the plug-in and, where it needs the QML, loads it into a host.
 * The proxy object that the QML talks to is the component's one context property, which the tests
 * follow through settings changes, Release and the plug-in's destruction. The settings store
 * outlives a plug-in object, so it is cleared between tests.
 */
#include <QtTest>
#include <QInputDialog>
#include <QMimeData>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSpinBox>
#include <interfaces/ihavesettings.h>
#include <plugins/lumbrick/droparea.h>
#include <plugins/lumbrick/plugin.h>
#include <plugins/lumbrick/xmlsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/quark/fakequarkhost.h>
#include <util/qml/rastergraphics.h>
#include <xsd/xmlsettingsdialog.h>
#include "filterfixture.h"

using namespace Velnor;
using namespace Velnor::Lumbrick;

namespace
{
	// Where the plug-in looks for its document: share/qml5/lumbrick beside the program.
	QString InstalledDocument ()
	{
		return QCoreApplication::applicationDirPath () + "/share/qml5/lumbrick/LumbrickQuark.qml";
	}

	// True if the host's helper put the document at the very path where the plug-in will look; a
	// mismatch fails init rather than leaving later tests with an empty URL.
	bool InstallDocument ()
	{
		return TestSupport::FakeQuarkHost::InstallDocument ("lumbrick/LumbrickQuark.qml") == InstalledDocument ();
	}
}

class PluginTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	// Owned by the test: the plug-ins manager is handed a bare pointer, so cleanup drops Proxy_
	// before this.
	std::unique_ptr<Tests::FilterFixture> Filter_;
	std::unique_ptr<Plugin> Plugin_;
private slots:
	void init ();
	void cleanup ();

	void identity ();
	void missingDocument ();
	void quarkInHost ();
	void hoverTimeoutFollowsSetting ();
	void dropReachesFilter ();
	void proxyLivesWithTheRootObject ();
};

void PluginTest::init ()
{
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	Filter_ = std::make_unique<Tests::FilterFixture> ("org.Velnor.Tests.FilterA", "A filter",
			"Upload", QStringList { "Pastebin", "Gist" });
	Proxy_->GetFakePluginsManager ()->AddPlugin (Filter_.get ());
	// Done for each test, because missingDocument removes the file.
	QVERIFY (InstallDocument ());
	// Left without Init, so that a test can first change what Init will find, as missingDocument
	// does.
	Plugin_ = std::make_unique<Plugin> ();
}

void PluginTest::cleanup ()
{
	TestSupport::FlushDeletes ();
	Plugin_.reset ();
	// A fresh manager reaches the same store once the plug-in is gone. Without this the 400 saved
	// by hoverTimeoutFollowsSetting would meet tests that expect 1500.
	XmlSettingsManager {}.GetSettings ()->clear ();
	Proxy_.reset ();
	Filter_.reset ();
}

void PluginTest::identity ()
{
	Plugin_->Init (Proxy_);
	QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Lumbrick" });
	QCOMPARE (Plugin_->GetName (), QString { "Lumbrick" });
	QVERIFY (Plugin_->GetIcon ().isNull ());
	QVERIFY (Plugin_->GetSettingsDialog ());
	// qobject_cast finds an interface only if the class lists it in Q_INTERFACES, so these two
	// lines check that declaration as well as the inheritance.
	QVERIFY (qobject_cast<IQuarkComponentProvider*> (Plugin_.get ()));
	QVERIFY (qobject_cast<IHaveSettings*> (Plugin_.get ()));
}

void PluginTest::missingDocument ()
{
	QVERIFY (QFile::remove (InstalledDocument ()));

	// Must come before Init, which gives the warning. QTest fails the test if the announced
	// message does not arrive.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to find.*lumbrick.*LumbrickQuark\\.qml" });
	Plugin_->Init (Proxy_);

	const auto& components = Plugin_->GetComponents ();
	QCOMPARE (components.size (), 1);
	// The component is still offered without its document: the URL is empty but the proxy is in
	// place.
	QVERIFY (components.first ()->Url_.isEmpty ());
	QCOMPARE (components.first ()->ContextProps_.size (), 1);
	QCOMPARE (components.first ()->ContextProps_.first ().first, QString { "Lumbrick_Proxy" });
}

void PluginTest::quarkInHost ()
{
	Plugin_->Init (Proxy_);
	const auto& components = Plugin_->GetComponents ();
	QCOMPARE (components.size (), 1);
	const auto& quark = *components.first ();
	QCOMPARE (quark.Url_, QUrl::fromLocalFile (InstalledDocument ()));
	QCOMPARE (quark.ContextProps_.size (), 1);
	QVERIFY (quark.OwnedProps_.isEmpty ());
	QVERIFY (quark.StaticProps_.isEmpty ());

	TestSupport::FakeQuarkHost host;
	QVERIFY2 (host.Load (quark), qPrintable (host.GetErrorsText ()));

	const auto proxy = quark.ContextProps_.first ().second;
	// The QML must see the same object that the component carries, not another proxy.
	QCOMPARE (host.GetView ()->rootContext ()->contextProperty ("Lumbrick_Proxy").value<QObject*> (), proxy);
	QCOMPARE (proxy->property ("hoverTimeout").toInt (), 1500);

	const auto area = host.GetRootItem ()->findChild<DropArea*> ("dropArea");
	QVERIFY (area);
	QVERIFY (area->GetAcceptingDrops ());
	// An area of zero size would accept drops by its flag and yet never be hit by one.
	QVERIFY (area->width () > 0 && area->height () > 0);
	QVERIFY2 (host.GetErrors ().isEmpty (), qPrintable (host.GetErrorsText ()));
}

void PluginTest::hoverTimeoutFollowsSetting ()
{
	Plugin_->Init (Proxy_);
	const auto& quark = *Plugin_->GetComponents ().first ();
	TestSupport::FakeQuarkHost host;
	QVERIFY2 (host.Load (quark), qPrintable (host.GetErrorsText ()));

	const auto timer = host.GetRootItem ()->findChild<QObject*> ("hoverTimer");
	QVERIFY (timer);
	QCOMPARE (timer->property ("interval").toInt (), 1500);

	// The user changes it on the settings page.
	const auto page = Plugin_->GetSettingsDialog ();
	const auto box = page->findChild<QSpinBox*> ();
	QVERIFY (box);
	box->setValue (400);
	// Accepting the page is what applies the 400; setting the spin box alone changes just the
	// widget.
	page->accept ();

	// Waits for the value to arrive, first at the proxy and then through the QML binding at the
	// timer's interval.
	QTRY_COMPARE (quark.ContextProps_.first ().second->property ("hoverTimeout").toInt (), 400);
	QTRY_COMPARE (timer->property ("interval").toInt (), 400);
	QVERIFY2 (host.GetErrors ().isEmpty (), qPrintable (host.GetErrorsText ()));
}

void PluginTest::dropReachesFilter ()
{
	Plugin_->Init (Proxy_);
	TestSupport::FakeQuarkHost host;
	QVERIFY2 (host.Load (*Plugin_->GetComponents ().first ()), qPrintable (host.GetErrorsText ()));
	const auto view = host.GetView ();
	view->show ();
	QVERIFY (QTest::qWaitForWindowExposed (view));

	QStringList offered;
	// Armed before the drop, because the modal dialog runs its own event loop and nothing after it
	// would run until it is answered.
	TestSupport::AnswerNextModal ([&offered] (QWidget *modal)
			{
				const auto dialog = qobject_cast<QInputDialog*> (modal);
				offered = dialog->comboBoxItems ();
				dialog->setTextValue ("Upload: Gist");
				dialog->accept ();
			});

	QMimeData data;
	data.setText ("through the quark");
	const QPoint centre { view->width () / 2, view->height () / 2 };
	// The enter has to come first: the window passes a drop on to the items that accepted the
	// drag.
	QDragEnterEvent enter { centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier };
	QCoreApplication::sendEvent (view, &enter);
	QVERIFY (enter.isAccepted ());
	QDropEvent drop { centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier };
	QCoreApplication::sendEvent (view, &drop);

	// Polls, so the filter may be reached after sendEvent has returned.
	QTRY_COMPARE (Filter_->Handled_.size (), 1);
	QCOMPARE (offered, (QStringList { "Upload: Pastebin", "Upload: Gist" }));
	QCOMPARE (Filter_->Handled_.first ().Payload_, QVariant { QString { "through the quark" } });
	// The fixture numbers its variants from 0, so Gist, the second of Pastebin and Gist, has the
	// id ending in v1.
	QCOMPARE (Filter_->Handled_.first ().Additional_ ["DataFilter"].toByteArray (),
			QByteArray { "org.Velnor.Tests.FilterA.v1" });
	QVERIFY2 (host.GetErrors ().isEmpty (), qPrintable (host.GetErrorsText ()));
}

void PluginTest::proxyLivesWithTheRootObject ()
{
	Plugin_->Init (Proxy_);
	TestSupport::FakeQuarkHost host;
	QVERIFY2 (host.Load (*Plugin_->GetComponents ().first ()), qPrintable (host.GetErrorsText ()));
	// A QPointer becomes null when its object is destroyed, which lets the test tell a living
	// proxy from a deleted one without touching it.
	const QPointer<QObject> proxy = Plugin_->GetComponents ().first ()->ContextProps_.first ().second;
	const auto context = host.GetView ()->rootContext ();

	// A quark host released after the plug-in still shows the quark with its proxy.
	Plugin_->Release ();
	QVERIFY (proxy);
	QCOMPARE (context->contextProperty ("Lumbrick_Proxy").value<QObject*> (), proxy.data ());
	QCOMPARE (proxy->property ("hoverTimeout").toInt (), 1500);

	// It goes with the root object, before its module could be unloaded; the view
	// that still shows the quark forgets it.
	Plugin_.reset ();
	QVERIFY (!proxy);
	QCOMPARE (context->contextProperty ("Lumbrick_Proxy").value<QObject*> (), nullptr);
}

// Written out instead of using QTEST_MAIN so that the rendering choice is made before the
// application object exists. It has to be a QApplication, since the tests open widgets.
int main (int argc, char **argv)
{
	// The quark's window renders in software, without OpenGL.
	Util::UseRasterGraphics ();
	QApplication app { argc, argv };
	PluginTest test;
	return QTest::qExec (&test, argc, argv);
}
#include "plugintest.moc"
