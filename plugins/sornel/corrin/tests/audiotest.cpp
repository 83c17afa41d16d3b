#include <QtTest>
#include <interfaces/sornel/ifilterelement.h>
#include <tests/support/sornel/fakeplaybacksource.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <tests/support/sornel/fakesornelpath.h>
#include "../plugin.h"
#include "corrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Corrin;
using namespace Velnor::SORNEL::Corrin::Test;
using Velnor::TestSupport::FakeSornelHost;
using Velnor::TestSupport::FakeSornelPath;

/** The gains on white noise in the fake player's path, measured by "level" after the effect. */
class AudioTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<FakeSornelHost> Host_;
	std::unique_ptr<Plugin> Plugin_;
	IFilterElement *Effect_ = nullptr;
	FakeSornelPath *Path_ = nullptr;

	/** The RMS of a report that began after the call. */
	double FreshRms () const
	{
		// The report in progress may hold samples from before the change.
		const auto after = Path_->LevelReports () + 2;
		[&] { QTRY_VERIFY_WITH_TIMEOUT (Path_->LevelReports () > after, 60000); } ();
		return Path_->LastRms ();
	}

	IEqualizer* Eq () const
	{
		return dynamic_cast<IEqualizer*> (Effect_);
	}
private slots:
	void initTestCase ()
	{
		Host_ = std::make_unique<FakeSornelHost> ();
		Plugin_ = std::make_unique<Plugin> ();
		Host_->AddPlugin (Plugin_.get ());
		Host_->SetMeasureLevel (true);

		Effect_ = Host_->AddEffect (EffectId);
		QVERIFY (Effect_);
		Path_ = Host_->GetPath (Effect_);
		Path_->GetSource ()->SetState (SourceStatePlaying);
		QTRY_COMPARE_WITH_TIMEOUT (Path_->GetSource ()->GetState (), SourceStatePlaying, 60000);
	}

	void cleanupTestCase ()
	{
		Host_->Release ();
		Host_.reset ();
	}

	void gainsReachTheAudio ()
	{
		Eq ()->SetGains (Flat (0));
		const auto flat = FreshRms ();
		QVERIFY2 (flat > -30, qPrintable (QString::number (flat)));

		Eq ()->SetGains (Flat (-24));
		const auto cut = FreshRms ();
		QVERIFY2 (cut < flat - 18, qPrintable (QString { "%1 at 0 dB, %2 at -24 dB" }.arg (flat).arg (cut)));

		// White noise carries most of its power in the top bands.
		auto gains = Flat (-24);
		gains [9] = 12;
		Eq ()->SetGains (gains);
		const auto raised = FreshRms ();
		QVERIFY2 (raised > cut + 6, qPrintable (QString { "%1 with the top band raised, %2 without" }.arg (raised).arg (cut)));

		gains [9] = -24;
		gains [0] = 12;
		Eq ()->SetGains (gains);
		const auto low = FreshRms ();
		QVERIFY2 (low > cut && low < raised, qPrintable (QString { "%1 with the lowest band raised" }.arg (low)));

		QVERIFY (Path_->HostErrors ().isEmpty ());
	}
};

QTEST_GUILESS_MAIN (AudioTest)
#include "audiotest.moc"
