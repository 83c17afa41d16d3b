#include <QtTest>
#include <QWidget>
#include <interfaces/interfaceids.h>
#include <core.h>
#include <plugins/coreinstanceobject.h>
#include <plugins/coreplugin2manager.h>
#include <pluginmanager/pluginmanager.h>
#include <util/xpc/defaulthookproxy.h>
#include <tests/support/core/fakehostplugin.h>

using namespace Velnor;

namespace
{
	/** Emits hooks the way the core's windows do.
	 */
	class Emitter : public QObject
	{
		Q_OBJECT
	public:
		bool AddTab ()
		{
			const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
			emit hookTabAdding (proxy, nullptr);
			return !proxy->IsCancelled ();
		}

		void ShowStatusBar ()
		{
			emit hookGonnaShowStatusBar (std::make_shared<Util::DefaultHookProxy> (), true);
		}
	signals:
		void hookTabAdding (Velnor::IHookProxy_ptr proxy, QWidget *tabWidget);
		void hookGonnaShowStatusBar (Velnor::IHookProxy_ptr proxy, bool show);
	};

	/** A sub-plug-in of the core that subscribes to two hooks, one of them
	 * with the wrong arguments.
	 */
	class Subscriber : public TestSupport::FakeHostPlugin
	{
		Q_OBJECT
	public:
		int TabAdding_ = 0;
		int StatusBar_ = 0;
		bool Cancel_ = false;

		using TestSupport::FakeHostPlugin::FakeHostPlugin;
	public slots:
		void hookTabAdding (Velnor::IHookProxy_ptr proxy, QWidget*)
		{
			++TabAdding_;
			if (Cancel_)
				proxy->CancelDefault ();
		}

		void hookGonnaShowStatusBar (Velnor::IHookProxy_ptr)
		{
			++StatusBar_;
		}
	};
}

class HookRelayTest : public QObject
{
	Q_OBJECT

	Subscriber Sub_ { "org.Velnor.Test.CoreSub" };
	Subscriber Other_ { "org.Velnor.Test.Other" };
	Subscriber Canceller_ { "org.Velnor.Test.Canceller" };
private slots:
	void initTestCase ()
	{
		qRegisterMetaType<IHookProxy_ptr> ("Velnor::IHookProxy_ptr");
		Sub_.Classes_ = { VELNOR_PLUGINCLASS_CORE };
	}

	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
	}

	void withoutPluginsTheDefaultRuns ()
	{
		const auto relay = Core::Instance ().GetCoreInstanceObject ()->GetCorePlugin2Manager ();
		Emitter early;
		relay->RegisterHookable (&early);

		// A sub-plug-in that would cancel is there, but not handed to the relay yet.
		Canceller_.Cancel_ = true;
		QVERIFY (early.AddTab ());
		QCOMPARE (Canceller_.TabAdding_, 0);

		// Handed over, it is reached from the same hookable and cancels.
		relay->AddPlugin (&Canceller_);
		QVERIFY (!early.AddTab ());
		QCOMPARE (Canceller_.TabAdding_, 1);
		Canceller_.Cancel_ = false;
	}

	void onlyCoreSubPluginsAreReached ()
	{
		const auto relay = Core::Instance ().GetCoreInstanceObject ()->GetCorePlugin2Manager ();

		Emitter before;
		relay->RegisterHookable (&before);

		const auto pm = Core::Instance ().GetPluginManager ();
		pm->AddStaticPlugins ({ &Sub_, &Other_ });
		pm->Init (false);

		Emitter after;
		relay->RegisterHookable (&after);

		QVERIFY (before.AddTab ());
		QVERIFY (after.AddTab ());
		QCOMPARE (Sub_.TabAdding_, 2);
		// Not a sub-plug-in of the core: no core hooks, although it has the slot.
		QCOMPARE (Other_.TabAdding_, 0);

		// The slot lacks the bool: never connected.
		after.ShowStatusBar ();
		QCOMPARE (Sub_.StatusBar_, 0);

		Sub_.Cancel_ = true;
		QVERIFY (!after.AddTab ());
		Sub_.Cancel_ = false;
	}

	void addingTwiceConnectsOnce ()
	{
		const auto relay = Core::Instance ().GetCoreInstanceObject ()->GetCorePlugin2Manager ();
		relay->AddPlugin (&Sub_);
		relay->AddPlugin (&Sub_);

		Emitter emitter;
		relay->RegisterHookable (&emitter);
		relay->RegisterHookable (&emitter);
		const auto before = Sub_.TabAdding_;
		emitter.AddTab ();
		QCOMPARE (Sub_.TabAdding_, before + 1);
	}
};

QTEST_MAIN (HookRelayTest)
#include "hookrelaytest.moc"
