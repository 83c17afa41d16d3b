#pragma once

#include <QDateTime>
#include <QStringList>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/faketagsmanager.h>

namespace Velnor::Dravik::Test
{
	/** Gives the plug-in's Core a fake core proxy while it lives.
	 */
	class ProxyGuard
	{
	public:
		const TestSupport::FakeCoreProxy_ptr Proxy_;

		ProxyGuard ();
		~ProxyGuard ();

		TestSupport::FakeTagsManager* Tags () const;
	};

	/** Holds the plug-in's clock at a time the test moves.
	 */
	class FixedClock
	{
		QDateTime Now_;
	public:
		explicit FixedClock (const QDateTime& now);
		~FixedClock ();

		QDateTime Now () const;
		void Advance (qint64 msecs);
	};

	/** Collects warnings (their text after the function's signature) while it lives.
	 */
	class WarningCollector
	{
	public:
		WarningCollector ();
		~WarningCollector ();

		QStringList Take ();
	};

	/** Names the organisation and application as the core does.
	 */
	void SetApplicationNames ();
}
