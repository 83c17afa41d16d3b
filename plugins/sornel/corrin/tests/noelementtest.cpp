#include <QtTest>
#include <QTemporaryDir>
#include <gst/gst.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/sornel/fakeplaybacksource.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <tests/support/sornel/fakesornelpath.h>
#include "corrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Corrin;
using namespace Velnor::SORNEL::Corrin::Test;
using Velnor::TestSupport::FakeSornelHost;
using Velnor::TestSupport::FakeSornelPath;
using Velnor::TestSupport::WarningRecorder;

/** GStreamer without the equalizer: a registry of its own whose plug-in path links every
 * installed plug-in but the equalizer's.
 */
class NoElementTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	std::unique_ptr<FakeSornelHost> Host_;
	std::unique_ptr<Plugin> Plugin_;
private slots:
	void initTestCase ()
	{
		QVERIFY (Dir_.isValid ());
		const QDir system { GST_PLUGINS_DIR };
		QVERIFY (system.exists ("libgstequalizer.so"));
		QDir dir { Dir_.path () };
		QVERIFY (dir.mkdir ("plugins"));
		int linked = 0;
		for (const auto& name : system.entryList ({ "*.so" }, QDir::Files))
			if (name != "libgstequalizer.so")
			{
				QVERIFY (QFile::link (system.filePath (name), dir.filePath ("plugins/" + name)));
				++linked;
			}
		QVERIFY (linked > 10);

		qputenv ("GST_PLUGIN_SYSTEM_PATH_1_0", dir.filePath ("plugins").toUtf8 ());
		qunsetenv ("GST_PLUGIN_PATH_1_0");
		qunsetenv ("GST_PLUGIN_PATH");
		qputenv ("GST_REGISTRY_1_0", dir.filePath ("registry.bin").toUtf8 ());

		Host_ = std::make_unique<FakeSornelHost> ();
		QVERIFY (gst_element_factory_find ("audiotestsrc"));
		QVERIFY (!gst_element_factory_find ("equalizer-10bands"));
		Plugin_ = std::make_unique<Plugin> ();
	}

	void cleanupTestCase ()
	{
		Host_->Release ();
		Host_.reset ();
	}

	void noEffectIsOffered ()
	{
		WarningRecorder warnings;
		QVERIFY (Plugin_->GetEffects ().isEmpty ());
		QCOMPARE (warnings.Warnings ().size (), 1);
		QVERIFY2 (warnings.Warnings ().front ().contains ("equalizer-10bands"), qPrintable (warnings.Warnings ().front ()));
	}

	void hostListsNoEqualizerAndKeepsPlaying ()
	{
		Host_->AddPlugin (Plugin_.get ());
		QVERIFY (Host_->EffectIds ().isEmpty ());
		QVERIFY (!Host_->AddEffect (EffectId));

		// The player's own path still plays, with a pass-through in the effect's place.
		FakeSornelPath path;
		QVERIFY (path.Insert (gst_element_factory_make ("identity", nullptr)));
		path.GetSource ()->SetState (SourceStatePlaying);
		QTRY_VERIFY_WITH_TIMEOUT (path.BuffersPlayed () > 10, 60000);
		QVERIFY (path.HostErrors ().isEmpty ());
	}
};

QTEST_GUILESS_MAIN (NoElementTest)
#include "noelementtest.moc"
