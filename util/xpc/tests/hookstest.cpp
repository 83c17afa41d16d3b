/*
 * Checks how BaseHookInterconnector carries hook signals from registered objects to plug-ins, and
 * how DefaultHookProxy stores what they exchange. Hooks are matched at run time by their signature
 * text: a hookable's signal is joined to the relay's signal of the same signature, and that one to
 * the plug-in's slot. An emission thus passes through the relay to the plug-ins in the order they
 * were added, and they share one proxy. The tests compare call logs and expect exact warnings for
 * connections that cannot be made.
 */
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
			// The objects live in one thread, so the connections are direct and every subscriber
			// has run by the time emit returns.
			emit hookValue (proxy, value);
		}

		void EmitPlain (const IHookProxy_ptr& proxy)
		{
			emit hookPlain (proxy);
		}
	signals:
		void hookValue (Velnor::IHookProxy_ptr proxy, int value);
		// The namespace is left out on purpose: moc records argument types as they are written, so
		// this signature differs from one with Velnor:: in it.
		void hookPlain (IHookProxy_ptr proxy);
	};

	/* Offers one hook more than the relay knows. */
	class WiderHookable : public Hookable
	{
		Q_OBJECT
	signals:
		void hookUnrelayed (Velnor::IHookProxy_ptr proxy);
	};

	// A relay passes on only the hooks it declares itself, so a new hook needs a signal here with
	// the very same signature.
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
		// Subscriber has no slot for this one, which lets a test show that plug-ins may leave
		// hooks unanswered.
		void hookUnanswered (Velnor::IHookProxy_ptr proxy, QString text);
	};

	/* A subscriber that records calls into a shared log. */
	class Subscriber : public QObject
	{
		Q_OBJECT

		QStringList& Log_;
		const QString Name_;
	public:
		// Empty unless a test sets it; it runs after the call has been logged.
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

	/* The hook's signature as a signal, not a slot: found, but refused. */
	class SignalOnly : public QObject
	{
		Q_OBJECT
	signals:
		void hookValue (Velnor::IHookProxy_ptr proxy, int value);
	};

	/* Same names, other argument types: never connected. */
	class Mismatched : public QObject
	{
		Q_OBJECT
	public:
		int Calls_ = 0;
	public slots:
		// Qt would let a slot take fewer arguments than the signal, but hooks are looked up by the
		// full signature, so the missing int rules this one out.
		void hookValue (Velnor::IHookProxy_ptr)
		{
			++Calls_;
		}
	};
}

using namespace Velnor;

namespace
{
	/* A hookable registered with a relay, and two subscribers sharing a log
	 * that the test adds as plug-ins.
	 */
	// The warning of a hook connection that failed, as the relay logs it.
	QByteArray ConnectFailed (QObject *from, QObject *to)
	{
		QString text;
		// Written through QDebug so that the quotes and the object addresses, which change from
		// run to run, match the real warning.
		QDebug { &text } << "void Velnor::Util::{anonymous}::ConnectHookSignals(QObject*, QObject*, bool)"
				<< "connect for" << from << "->" << to << ":"
				<< QByteArray { "hookValue(Velnor::IHookProxy_ptr,int)" } << "failed";
		// QDebug leaves a space after the last item, which the logged message does not have.
		text.chop (1);
		return text.toUtf8 ();
	}

	struct Wired
	{
		// Declared before the subscribers, because they keep a reference to it: it has to be
		// constructed before them and destroyed after them.
		QStringList Log_;
		Hookable Hookable_;
		Relay Relay_;
		Subscriber First_ { Log_, "first" };
		Subscriber Second_ { Log_, "second" };

		Wired ()
		{
			Relay_.RegisterHookable (&Hookable_);
		}
	};

	// A Qt message handler is a plain function pointer and cannot capture, so the count lives
	// outside the functions.
	int WarningCount = 0;

	void CountWarning (QtMsgType type, const QMessageLogContext&, const QString&)
	{
		if (type == QtWarningMsg)
			++WarningCount;
	}

	/* The number of warnings the function logs. */
	int CountWarnings (const std::function<void ()>& function)
	{
		WarningCount = 0;
		// The handler applies to the whole process, so the previous one is put back as soon as the
		// function has run.
		const auto previous = qInstallMessageHandler (&CountWarning);
		function ();
		qInstallMessageHandler (previous);
		return WarningCount;
	}
}

class HooksTest : public QObject
{
	Q_OBJECT
private slots:
	void relaysInOrder ();
	void orderOfRegistrationDoesNotMatter ();
	void plainSpellingIsNoHook ();
	void warnsForUnrelayedSignal ();
	void nonSlotCounterpartRefused ();
	void repeatedRegistration ();
	void proxyReadBack ();
	void proxyValues ();
};

void HooksTest::relaysInOrder ()
{
	Wired wired;
	Mismatched mismatched;
	// Second_ goes in first, so the log shows that calls follow the order of adding and not the
	// order in which the members are declared.
	wired.Relay_.AddPlugin (&wired.Second_);
	wired.Relay_.AddPlugin (&wired.First_);
	wired.Relay_.AddPlugin (&mismatched);

	wired.Hookable_.Emit (std::make_shared<Util::DefaultHookProxy> (), 5);
	QCOMPARE (wired.Log_, (QStringList { "second:5", "first:5" }));
	QCOMPARE (mismatched.Calls_, 0);
	// A plug-in that matched no hook is still kept in the list.
	QCOMPARE (wired.Relay_.GetPlugins (), (QList<QObject*> { &wired.Second_, &wired.First_, &mismatched }));
}

void HooksTest::orderOfRegistrationDoesNotMatter ()
{
	QStringList log;
	Relay relay;
	Subscriber plugin { log, "plugin" };
	// The link from relay to plug-in and the link from hookable to relay are separate connections,
	// so either can be made first.
	relay.AddPlugin (&plugin);

	Hookable late;
	relay.RegisterHookable (&late);
	late.Emit (std::make_shared<Util::DefaultHookProxy> (), 1);
	QCOMPARE (log, QStringList { "plugin:1" });
}

void HooksTest::plainSpellingIsNoHook ()
{
	// A signal spelled without the namespace is no hook: neither connected nor warned about.
	Wired wired;
	wired.Relay_.AddPlugin (&wired.First_);
	wired.Hookable_.EmitPlain (std::make_shared<Util::DefaultHookProxy> ());
	QVERIFY (wired.Log_.isEmpty ());

	// Shows that the signal does exist under its plain spelling, so the empty log above is not due
	// to a missing signal.
	const auto index = wired.Hookable_.metaObject ()->indexOfSignal ("hookPlain(IHookProxy_ptr)");
	QVERIFY (index >= 0);
}

void HooksTest::warnsForUnrelayedSignal ()
{
	WiderHookable hookable;
	Relay relay;

	QString expected;
	QDebug { &expected } << "void Velnor::Util::{anonymous}::ConnectHookSignals(QObject*, QObject*, bool)"
			<< "not found meta method for" << QByteArray { "hookUnrelayed(Velnor::IHookProxy_ptr)" }
			<< "in receiver object" << static_cast<QObject*> (&relay);
	expected.chop (1);
	QTest::ignoreMessage (QtWarningMsg, expected.toUtf8 ().constData ());
	// Registering warns because a hook the relay lacks could never reach a plug-in.
	relay.RegisterHookable (&hookable);

	// A relay signal a plug-in does not answer is skipped silently.
	QStringList log;
	Subscriber plugin { log, "plugin" };
	QCOMPARE (CountWarnings ([&] { relay.AddPlugin (&plugin); }), 0);
}

void HooksTest::nonSlotCounterpartRefused ()
{
	Hookable hookable;
	Relay relay;
	SignalOnly plugin;
	// Had the relay been connected to the plug-in's signal, that signal would fire again on each
	// emission and be counted here.
	QSignalSpy spy { &plugin, &SignalOnly::hookValue };

	relay.RegisterHookable (&hookable);
	// Qt's own complaint about the missing slot comes first, then the relay's warning with both
	// objects.
	QTest::ignoreMessage (QtWarningMsg, "QObject::connect: No such slot Velnor::SignalOnly::hookValue(Velnor::IHookProxy_ptr,int)");
	QTest::ignoreMessage (QtWarningMsg, ConnectFailed (&relay, &plugin).constData ());
	relay.AddPlugin (&plugin);

	hookable.Emit (std::make_shared<Util::DefaultHookProxy> (), 3);
	QCOMPARE (spy.size (), 0);
}

void HooksTest::repeatedRegistration ()
{
	Wired wired;
	wired.Relay_.AddPlugin (&wired.First_);

	// The second connection between the same two objects is refused with a warning instead of
	// being made twice.
	QTest::ignoreMessage (QtWarningMsg, ConnectFailed (&wired.Hookable_, &wired.Relay_).constData ());
	wired.Relay_.RegisterHookable (&wired.Hookable_);

	QTest::ignoreMessage (QtWarningMsg, ConnectFailed (&wired.Relay_, &wired.First_).constData ());
	wired.Relay_.AddPlugin (&wired.First_);

	wired.Hookable_.Emit (std::make_shared<Util::DefaultHookProxy> (), 2);
	// If either link had been doubled, the log would hold more than one entry.
	QCOMPARE (wired.Log_, QStringList { "first:2" });
	// Only the connections are kept unique: the plug-in list now holds the same object twice.
	QCOMPARE (wired.Relay_.GetPlugins ().size (), 2);
}

void HooksTest::proxyReadBack ()
{
	Wired wired;
	wired.First_.Action_ = [] (IHookProxy_ptr proxy, int value)
	{
		// For the emitted 4 this stores 40, from which the second subscriber makes the return
		// value 41.
		proxy->SetValue ("seen", value * 10);
		proxy->CancelDefault ();
	};
	wired.Second_.Action_ = [] (IHookProxy_ptr proxy, int)
	{
		// Sees what the first one stored; cannot undo its cancel.
		proxy->SetReturnValue (proxy->GetValue ("seen").toInt () + 1);
	};

	wired.Relay_.AddPlugin (&wired.First_);
	wired.Relay_.AddPlugin (&wired.Second_);

	// The test keeps its own pointer to the proxy so that it can read the results after the
	// emission.
	const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
	proxy->SetValue ("request", QString { "input" });
	wired.Hookable_.Emit (proxy, 4);

	QVERIFY (proxy->IsCancelled ());
	QCOMPARE (proxy->GetReturnValue (), QVariant { 41 });
	QCOMPARE (proxy->GetValue ("seen"), QVariant { 40 });
	QCOMPARE (proxy->GetValue ("request"), QVariant { QString { "input" } });
}

void HooksTest::proxyValues ()
{
	Util::DefaultHookProxy proxy { { { "a", 1 } } };
	QVERIFY (!proxy.IsCancelled ());
	// An invalid QVariant means that no subscriber has set a return value.
	QVERIFY (!proxy.GetReturnValue ().isValid ());
	QCOMPARE (proxy.GetValue ("a"), QVariant { 1 });
	QVERIFY (!proxy.GetValue ("missing").isValid ());

	proxy.SetValue ("a", 2);
	QCOMPARE (proxy.GetValue ("a"), QVariant { 2 });
	proxy.CancelDefault ();
	// Cancelling is one-way and not a toggle, so a second call changes nothing.
	proxy.CancelDefault ();
	QVERIFY (proxy.IsCancelled ());
}

QTEST_GUILESS_MAIN (HooksTest)

#include "hookstest.moc"
