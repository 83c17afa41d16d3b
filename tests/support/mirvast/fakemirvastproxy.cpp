/*
 * Builds one history store and hands the same instance out under its concrete type and its
 * interface type, while tab requests go to the callback given at construction.
 */
#include "fakemirvastproxy.h"
#include "fakehistorystore.h"

namespace Velnor::TestSupport
{
	FakeMirvastProxy::FakeMirvastProxy (std::function<QObject* (QUrl)> openTab, QObject *parent)
	: QObject { parent }
	, History_ { std::make_shared<FakeHistoryStore> () }
	, OpenTab_ { std::move (openTab) }
	{
	}

	std::shared_ptr<FakeHistoryStore> FakeMirvastProxy::GetHistory () const
	{
		return History_;
	}

	QObject* FakeMirvastProxy::OpenTab (const QUrl& url)
	{
		return OpenTab_ (url);
	}

	Mirvast::IHistoryStore_ptr FakeMirvastProxy::HistoryStore ()
	{
		return History_;
	}
}
