/*
 * Gives the routing fakes one shared, scripted answer and a record that Reset () clears between
 * cases.
 */
#include "fakeroutingplugin.h"
#include <stdexcept>

namespace Velnor::TestSupport
{
	FakeRoutingPlugin::FakeRoutingPlugin (const QByteArray& id, QObject *parent)
	: FakePlugin { id, QString::fromUtf8 (id), parent }
	{
	}

	HandleTestResult FakeRoutingPlugin::Answer () const
	{
		// Counted before the throw, so failed queries show too.
		++Asked_;
		if (Throws_)
			throw std::runtime_error { "query failed" };
		return Answer_;
	}

	void FakeRoutingPlugin::Reset (HandleTestResult answer)
	{
		Answer_ = answer;
		Asked_ = 0;
		Received_.clear ();
		Throws_ = false;
	}
}
