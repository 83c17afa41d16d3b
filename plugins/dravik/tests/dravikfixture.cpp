/*
 * Swaps process-wide hooks of the plug-in and Qt for test ones in constructors and takes them out
 * in destructors. The core proxy and the clock go back to an empty value, the message handler to
 * the one it replaced.
 */
#include "dravikfixture.h"
#include <QCoreApplication>
#include <plugins/dravik/storage/clock.h>
#include <plugins/dravik/core.h>

namespace Velnor::Dravik::Test
{
	ProxyGuard::ProxyGuard ()
	: Proxy_ { TestSupport::FakeCoreProxy::Make () }
	{
		Core::Instance ().SetProxy (Proxy_);
	}

	ProxyGuard::~ProxyGuard ()
	{
		Core::Instance ().SetProxy ({});
	}

	TestSupport::FakeTagsManager* ProxyGuard::Tags () const
	{
		return Proxy_->GetFakeTagsManager ();
	}

	FixedClock::FixedClock (const QDateTime& now)
	: Now_ { now }
	{
		// Now_ is read at each call, so Advance needs no second SetClock, but the object must stay
		// at its address.
		SetClock ([this] { return Now_; });
	}

	FixedClock::~FixedClock ()
	{
		SetClock ({});
	}

	QDateTime FixedClock::Now () const
	{
		return Now_;
	}

	void FixedClock::Advance (qint64 msecs)
	{
		Now_ = Now_.addMSecs (msecs);
	}

	namespace
	{
		QStringList Warnings;
		QtMessageHandler Previous = nullptr;

		void Collect (QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
		{
			if (type != QtWarningMsg)
			{
				if (Previous && type != QtDebugMsg)
					Previous (type, ctx, msg);
				return;
			}

			// "<signature>(args) text": keep the text.
			const auto sigEnd = msg.indexOf (") ");
			auto text = sigEnd >= 0 ? msg.mid (sigEnd + 2) : msg;
			// A const method leaves its qualifier in front of the text: "int A::F() const no UID"
			// becomes "no UID".
			if (text.startsWith ("const "))
				text = text.mid (6);
			Warnings << text;
		}
	}

	WarningCollector::WarningCollector ()
	{
		Warnings.clear ();
		Previous = qInstallMessageHandler (Collect);
	}

	WarningCollector::~WarningCollector ()
	{
		qInstallMessageHandler (Previous);
	}

	QStringList WarningCollector::Take ()
	{
		return std::exchange (Warnings, {});
	}

	void SetApplicationNames ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}
}
