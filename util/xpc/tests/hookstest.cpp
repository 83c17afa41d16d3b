#include <QtTest>
#include <interfaces/core/ihookproxy.h>
#include <util/xpc/basehookinterconnector.h>
#include <util/xpc/defaulthookproxy.h>

namespace Velnor
{
	/* Offers hooks the way the core's emitters do. */
	class Hookable : public QObject
	{
		Q_OBJECT
	public:
		void Emit (const Velnor::IHookProxy_ptr& proxy, int value)
		{
			emit hookValue (proxy, value);
		}

		void EmitPlain (const IHookProxy_ptr& proxy)
		{
			emit hookPlain (proxy);
		}
	signals:
		void hookValue (Velnor::IHookProxy_ptr proxy, int value);
		void hookPlain (IHookProxy_ptr proxy);
	};

	/* Offers one hook more than the relay knows. */
	class WiderHookable : public Hookable
	{
		Q_OBJECT
	signals:
		void hookUnrelayed (Velnor::IHookProxy_ptr proxy);
	};

	class Relay : public Util::BaseHookInterconnector
	{
		Q_OBJECT
	public:
		using BaseHookInterconnector::BaseHookInterconnector;

		const QList<QObject*>& GetPlugins () const
		{
			return Plugins_;
		}
	signals:
		void hookValue (Velnor::IHookProxy_ptr proxy, int value);
		void hookPlain (IHookProxy_ptr proxy);
		void hookUnanswered (Velnor::IHookProxy_ptr proxy, QString text);
	};

	/* A subscriber that records calls into a shared log. */
	class Subscriber : public QObject
	{
		Q_OBJECT

		QStringList& Log_;
		const QString Name_;
	public:
		std::function<void (IHookProxy_ptr, int)> Action_;

		Subscriber (QStringList& log, const QString& name)
		: Log_ { log }
		, Name_ { name }
		{
		}
	public slots:
		void hookValue (Velnor::IHookProxy_ptr proxy, int value)
		{
			Log_ << Name_ + ":" + QString::number (value);
			if (Action_)
				Action_ (proxy, value);
		}

		void hookPlain (IHookProxy_ptr)
		{
			Log_ << Name_ + ":plain";
		}
	};

	/* Same names, other argument types: never connected. */
	class Mismatched : public QObject
	{
		Q_OBJECT
	public:
		int Calls_ = 0;
	public slots:
		void hookValue (Velnor::IHookProxy_ptr)
		{
			++Calls_;
		}
	};
}

using namespace Velnor;

class HooksTest : public QObject
{
	Q_OBJECT
private slots:
	void relaysInOrder ();
	void orderOfRegistrationDoesNotMatter ();
	void plainSpellingIsNoHook ();
	void warnsForUnrelayedSignal ();
	void repeatedRegistration ();
	void proxyReadBack ();
	void proxyValues ();
};

void HooksTest::relaysInOrder ()
{
	QStringList log;
	Hookable hookable;
	Relay relay;
	Subscriber first { log, "first" };
	Subscriber second { log, "second" };
	Mismatched mismatched;

	relay.RegisterHookable (&hookable);
	relay.AddPlugin (&second);
	relay.AddPlugin (&first);
	relay.AddPlugin (&mismatched);

	hookable.Emit (std::make_shared<Util::DefaultHookProxy> (), 5);
	QCOMPARE (log, (QStringList { "second:5", "first:5" }));
	QCOMPARE (mismatched.Calls_, 0);
	QCOMPARE (relay.GetPlugins (), (QList<QObject*> { &second, &first, &mismatched }));
}

void HooksTest::orderOfRegistrationDoesNotMatter ()
{
	QStringList log;
	Relay relay;
	Subscriber plugin { log, "plugin" };
	relay.AddPlugin (&plugin);

	Hookable late;
	relay.RegisterHookable (&late);
	late.Emit (std::make_shared<Util::DefaultHookProxy> (), 1);
	QCOMPARE (log, QStringList { "plugin:1" });
}

void HooksTest::plainSpellingIsNoHook ()
{
	QStringList log;
	Hookable hookable;
	Relay relay;
	Subscriber plugin { log, "plugin" };

	// A signal spelled without the namespace is no hook: neither connected nor warned about.
	relay.RegisterHookable (&hookable);
	relay.AddPlugin (&plugin);
	hookable.EmitPlain (std::make_shared<Util::DefaultHookProxy> ());
	QVERIFY (log.isEmpty ());

	const auto index = hookable.metaObject ()->indexOfSignal ("hookPlain(IHookProxy_ptr)");
	QVERIFY (index >= 0);
}

void HooksTest::warnsForUnrelayedSignal ()
{
	WiderHookable hookable;
	Relay relay;

	QTest::ignoreMessage (QtWarningMsg,
			QRegularExpression { "^void Velnor::Util::\\{anonymous\\}::ConnectHookSignals\\(QObject\\*, QObject\\*, bool\\) "
					"not found meta method for \"hookUnrelayed\\(Velnor::IHookProxy_ptr\\)\" in receiver object .*Relay" });
	relay.RegisterHookable (&hookable);

	// A relay signal a plug-in does not answer is skipped silently.
	QStringList log;
	Subscriber plugin { log, "plugin" };
	relay.AddPlugin (&plugin);
}

void HooksTest::repeatedRegistration ()
{
	QStringList log;
	Hookable hookable;
	Relay relay;
	Subscriber plugin { log, "plugin" };

	relay.RegisterHookable (&hookable);
	relay.AddPlugin (&plugin);

	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "ConnectHookSignals.*connect for .*Hookable.* -> .*Relay.* : \"hookValue\\(Velnor::IHookProxy_ptr,int\\)\" failed$" });
	relay.RegisterHookable (&hookable);

	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "ConnectHookSignals.*connect for .*Relay.* -> .*Subscriber.* : \"hookValue\\(Velnor::IHookProxy_ptr,int\\)\" failed$" });
	relay.AddPlugin (&plugin);

	hookable.Emit (std::make_shared<Util::DefaultHookProxy> (), 2);
	QCOMPARE (log, QStringList { "plugin:2" });
	QCOMPARE (relay.GetPlugins ().size (), 2);
}

void HooksTest::proxyReadBack ()
{
	QStringList log;
	Hookable hookable;
	Relay relay;
	Subscriber first { log, "first" };
	Subscriber second { log, "second" };

	first.Action_ = [] (IHookProxy_ptr proxy, int value)
	{
		proxy->SetValue ("seen", value * 10);
		proxy->CancelDefault ();
	};
	second.Action_ = [] (IHookProxy_ptr proxy, int)
	{
		// Sees what the first one stored; cannot undo its cancel.
		proxy->SetReturnValue (proxy->GetValue ("seen").toInt () + 1);
	};

	relay.RegisterHookable (&hookable);
	relay.AddPlugin (&first);
	relay.AddPlugin (&second);

	const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
	proxy->SetValue ("request", QString { "input" });
	hookable.Emit (proxy, 4);

	QVERIFY (proxy->IsCancelled ());
	QCOMPARE (proxy->GetReturnValue (), QVariant { 41 });
	QCOMPARE (proxy->GetValue ("seen"), QVariant { 40 });
	QCOMPARE (proxy->GetValue ("request"), QVariant { QString { "input" } });
}

void HooksTest::proxyValues ()
{
	Util::DefaultHookProxy proxy { { { "a", 1 } } };
	QVERIFY (!proxy.IsCancelled ());
	QVERIFY (!proxy.GetReturnValue ().isValid ());
	QCOMPARE (proxy.GetValue ("a"), QVariant { 1 });
	QVERIFY (!proxy.GetValue ("missing").isValid ());

	proxy.SetValue ("a", 2);
	QCOMPARE (proxy.GetValue ("a"), QVariant { 2 });
	proxy.CancelDefault ();
	proxy.CancelDefault ();
	QVERIFY (proxy.IsCancelled ());
}

QTEST_GUILESS_MAIN (HooksTest)

#include "hookstest.moc"
