/*
 * Checks that the plug-in's settings manager is one shared object with its own store, that
 * registering it with the settings dialog gives it the defaults of the XML page, and that the core
 * hands out the proxy a guard installed. The application names are set before the tests first
 * touch the settings.
 */
#include <QtTest>
#include <QSettings>
#include <util/util/settingsformat.h>
#include <xsd/xmlsettingsdialog.h>
#include <plugins/dravik/core.h>
#include <plugins/dravik/xmlsettingsmanager.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;

class SettingsTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		Test::SetApplicationNames ();
	}

	void store ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		// Compares addresses, so a second instance would fail even with equal content.
		QCOMPARE (&xsm, &XmlSettingsManager::Instance ());
		const auto settings = xsm.GetSettings ();
		QVERIFY (settings->fileName ().endsWith ("/Morvane/Velnor_Dravik.conf"));
		QCOMPARE (settings->format (), Velnor::Util::GetSettingsFormat ());
	}

	void pageDefaults ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		Velnor::Util::XmlSettingsDialog dialog;
		dialog.RegisterObject (&xsm, VELNOR_DRAVIK_SOURCE_DIR "/draviksettings.xml");
		QCOMPARE (dialog.GetPages ().size (), 1);
		QCOMPARE (xsm.property ("DoneGreyOut").toBool (), true);
		QCOMPARE (xsm.property ("DoneStrikeOut").toBool (), true);
		xsm.FlushPendingWrites ();
	}

	void proxy ()
	{
		const Test::ProxyGuard guard;
		// Converted first, so that both sides of the comparison have the same type.
		QCOMPARE (Core::Instance ().GetProxy (), Velnor::ICoreProxy_ptr { guard.Proxy_ });
		QVERIFY (Core::Instance ().GetProxy ()->GetTagsManager ());
	}
};

QTEST_MAIN (SettingsTest)
#include "settingstest.moc"
