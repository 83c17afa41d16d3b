#include <QtTest>
#include <gst/gst.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/sornel/ifilterelement.h>
#include <tests/support/messagerecorder.h>
#include "../eq10bandeffect.h"
#include "../eqconfigurator.h"
#include "../plugin.h"
#include "corrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Corrin;
using namespace Velnor::SORNEL::Corrin::Test;
using Velnor::TestSupport::WarningRecorder;

namespace
{
	const auto DebianPresets = "/usr/share/gstreamer-1.0/presets/GstIirEqualizer10Bands.prs";

	QList<double> Bands (GstElement *element)
	{
		QList<double> result;
		for (int i = 0; i < 10; ++i)
		{
			gdouble gain = 0;
			g_object_get (element, ("band" + QByteArray::number (i)).constData (), &gain, nullptr);
			result << gain;
		}
		return result;
	}

	/** The file's presets as GLib reads it: names and band values. */
	QMap<QString, QList<double>> ReadPresetFile (const QString& path)
	{
		QMap<QString, QList<double>> result;
		const auto file = g_key_file_new ();
		if (!g_key_file_load_from_file (file, path.toUtf8 ().constData (), G_KEY_FILE_NONE, nullptr))
		{
			g_key_file_free (file);
			return result;
		}
		const auto groups = g_key_file_get_groups (file, nullptr);
		for (auto group = groups; *group; ++group)
		{
			if (!strcmp (*group, "_presets_"))
				continue;
			auto& bands = result [QString::fromUtf8 (*group)];
			for (int i = 0; i < 10; ++i)
				bands << g_key_file_get_double (file, *group, ("band" + QByteArray::number (i)).constData (), nullptr);
		}
		g_strfreev (groups);
		g_key_file_free (file);
		return result;
	}
}

/** The plug-in, its effect's identity, bands, gains and presets. */
class EffectTest : public QObject
{
	Q_OBJECT

	Plugin Plugin_;
private slots:
	void initTestCase ()
	{
		gst_init (nullptr, nullptr);
	}

	void cleanup ()
	{
		OpenStore ()->clear ();
	}

	void pluginIdentity ()
	{
		QCOMPARE (Plugin_.GetUniqueID (), QByteArray { "org.Velnor.SORNEL.Corrin" });
		QCOMPARE (Plugin_.GetName (), QString { "SORNEL CorRin" });
		QCOMPARE (Plugin_.GetPluginClasses (), QSet<QByteArray> { "org.Velnor.SORNEL.FiltersProvider" });
		QVERIFY (Plugin_.GetIcon ().isNull ());

		for (const auto name : { "IInfo", "IPlugin2", "ISornelPlugin", "IFilterPlugin",
				"org.Morvane.Velnor.IInfo/1.0", "org.Morvane.Velnor.IPlugin2/1.0", "org.Velnor.SORNEL.IFilterPlugin/1.0" })
			QVERIFY2 (Plugin_.qt_metacast (name), name);
	}

	void descriptor ()
	{
		const auto& effects = Plugin_.GetEffects ();
		QCOMPARE (effects.size (), 1);
		const auto& effect = effects.front ();
		QCOMPARE (effect.ID_, EffectId);
		QCOMPARE (effect.Name_, QString { "10-band equalizer" });
		QVERIFY (effect.IsSingleton_);
		QVERIFY (effect.Icon_.isNull ());
	}

	void instancesShareTheEffectId ()
	{
		const auto first = MakeEffect (Plugin_);
		const auto second = MakeEffect (Plugin_);
		QVERIFY (first.Element_ && second.Element_);
		QCOMPARE (first.Element_->InstanceId (), EffectId);
		QCOMPARE (second.Element_->InstanceId (), EffectId);
		QCOMPARE (first.Element_->EffectId (), EffectId);
		QCOMPARE (first.Eq ()->GetEffectId (), EffectId);
		QVERIFY (first.Element_->PipelineElement () != second.Element_->PipelineElement ());
		QVERIFY (first.Element_->GetConfigurator ());

		const auto factory = gst_element_get_factory (first.Element_->PipelineElement ());
		QCOMPARE (QByteArray { GST_OBJECT_NAME (factory) }, QByteArray { "equalizer-10bands" });
	}

	void frequencies ()
	{
		const auto effect = MakeEffect (Plugin_);
		QList<double> freqs;
		for (const auto& band : effect.Eq ()->GetFrequencies ())
		{
			freqs << band.Freq_;
			QCOMPARE (band.Width_, 0.);
		}
		QCOMPARE (freqs, (QList<double> { 29, 59, 119, 237, 474, 947, 1889, 3770, 7523, 15011 }));
	}

	void gainsReachTheElementBands ()
	{
		const auto effect = MakeEffect (Plugin_);
		const QList<double> gains { -24, -12.5, -3, 0, 0.5, 1, 2, 4, 8, 12 };
		effect.Eq ()->SetGains (gains);
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), gains);
		QCOMPARE (effect.Eq ()->GetGains (), gains);
	}

	void wrongCountChangesNothing_data ()
	{
		QTest::addColumn<QList<double>> ("gains");
		QTest::addColumn<QString> ("logged");
		QTest::newRow ("nine") << QList<double> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } << "(1, 2, 3, 4, 5, 6, 7, 8, 9)";
		QTest::newRow ("eleven") << Flat (3, 11) << "(3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3)";
		QTest::newRow ("none") << QList<double> {} << "()";
	}

	void wrongCountChangesNothing ()
	{
		QFETCH (QList<double>, gains);
		QFETCH (QString, logged);

		const auto effect = MakeEffect (Plugin_);
		const QList<double> before { 1, -1, 2, -2, 3, -3, 4, -4, 5, -5 };
		effect.Eq ()->SetGains (before);

		WarningRecorder warnings;
		effect.Eq ()->SetGains (gains);
		const auto& logs = warnings.Containing ("unexpected gains count:");
		QCOMPARE (logs.size (), 1);
		QVERIFY2 (logs.front ().endsWith ("unexpected gains count: " + logged), qPrintable (logs.front ()));
		QVERIFY2 (logs.front ().contains ("SetGains"), qPrintable (logs.front ()));
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), before);
	}

	void firstUseGivesZeroGains ()
	{
		{
			const auto effect = MakeEffect (Plugin_);
			effect.Eq ()->SetGains (Flat (5));
		}
		const auto effect = MakeEffect (Plugin_);
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), Flat (0));
		QVERIFY (StoredGains ().isEmpty ());
	}

	void storedGainsAreRestored ()
	{
		const QList<double> stored { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
		StoreGains (stored);
		const auto first = MakeEffect (Plugin_);
		const auto second = MakeEffect (Plugin_);
		QCOMPARE (Bands (first.Element_->PipelineElement ()), stored);
		QCOMPARE (Bands (second.Element_->PipelineElement ()), stored);
	}

	void storedGainsOfAnotherCount ()
	{
		StoreGains ({ 3, 3, 3 });
		WarningRecorder warnings;
		const auto effect = MakeEffect (Plugin_);
		QCOMPARE (warnings.Containing ("unexpected gains count: (3, 3, 3)").size (), 1);
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), Flat (0));
	}

	void damagedArraySizeIsNotReadWhole ()
	{
		{
			const auto store = OpenStore ();
			store->setValue (EffectId + "/Gains/size", std::numeric_limits<int>::max ());
			store->setValue (EffectId + "/Gains/1/Gain", 4);
		}
		WarningRecorder warnings;
		const auto effect = MakeEffect (Plugin_);
		QCOMPARE (warnings.Containing ("unexpected gains count: (4, 0, 0").size (), 1);
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), Flat (0));
		const auto& read = dynamic_cast<EqConfigurator*> (effect.Element_->GetConfigurator ())->ReadGains ();
		QCOMPARE (read.size (), 1024);
		QCOMPARE (read.front (), 4.);
	}

	void storedGainsThatAreNoNumbers ()
	{
		{
			const auto store = OpenStore ();
			store->beginGroup (QString::fromLatin1 (EffectId));
			store->setValue ("Gains/size", 10);
			for (int i = 1; i <= 10; ++i)
				store->setValue (QString ("Gains/%1/Gain").arg (i), i == 3 ? QString { "loud" } : QString::number (i));
			store->remove ("Gains/5/Gain");
			store->endGroup ();
		}
		const auto effect = MakeEffect (Plugin_);
		QCOMPARE (Bands (effect.Element_->PipelineElement ()), (QList<double> { 1, 2, 0, 4, 0, 6, 7, 8, 9, 10 }));
	}

	void presets ()
	{
		const auto& debian = ReadPresetFile (DebianPresets);
		QCOMPARE (debian.size (), 14);

		const auto saver = MakeEffect (Plugin_);
		const QList<double> mine { 6, 5, 4, 3, 2, 1, 0, -1, -2, -3 };
		saver.Eq ()->SetGains (mine);
		QVERIFY (gst_preset_save_preset (GST_PRESET (saver.Element_->PipelineElement ()), "Warm room"));

		const auto effect = MakeEffect (Plugin_);
		auto expected = debian.keys () << "Warm room";
		std::sort (expected.begin (), expected.end ());
		const auto& presets = effect.Eq ()->GetPresets ();
		QCOMPARE (presets, expected);
		QCOMPARE (presets.front (), QString { "Warm room" });

		effect.Eq ()->SetPreset ("ballad");
		QCOMPARE (effect.Eq ()->GetGains (), debian ["ballad"]);
		QCOMPARE (debian ["ballad"], (QList<double> { 4, 3.75, 2.5, 0, -4, -6, -3, 0, 2.5, 9 }));

		effect.Eq ()->SetPreset ("Warm room");
		QCOMPARE (effect.Eq ()->GetGains (), mine);

		const auto& user = ReadPresetFile (QDir { QStandardPaths::writableLocation (QStandardPaths::GenericDataLocation) }
				.filePath ("gstreamer-1.0/presets/GstIirEqualizer10Bands.prs"));
		// Saved into the test's own data directory.
		QCOMPARE (user.value ("Warm room"), mine);
	}

	void unknownPresetKeepsTheGains ()
	{
		const auto effect = MakeEffect (Plugin_);
		const QList<double> gains { 1, 1, 1, 1, 1, 2, 2, 2, 2, 2 };
		effect.Eq ()->SetGains (gains);
		effect.Eq ()->SetPreset ("no such preset");
		effect.Eq ()->SetPreset ({});
		QCOMPARE (effect.Eq ()->GetGains (), gains);
	}
};

QTEST_GUILESS_MAIN (EffectTest)
#include "effecttest.moc"
