/*
 * Stores the identity a test sets and traces the plug-in's life through counters, an optional
 * shared log and hooks. Init () keeps the proxy until Release () drops it. Plug-ins sharing one
 * log show their relative call order there.
 */
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	FakePlugin::FakePlugin (const QByteArray& id, const QString& name, QObject *parent)
	: QObject { parent }
	, ID_ { id }
	, Name_ { name }
	{
	}

	void FakePlugin::SetIcon (const QIcon& icon)
	{
		Icon_ = icon;
	}

	void FakePlugin::SetInfo (const QString& info)
	{
		Info_ = info;
	}

	void FakePlugin::SetFeatures (const QStringList& provides, const QStringList& required)
	{
		Provides_ = provides;
		Required_ = required;
	}

	void FakePlugin::Init (ICoreProxy_ptr proxy)
	{
		Proxy_ = std::move (proxy);
		++InitCount_;
		if (Log_)
			*Log_ << Name_ + ":Init";
		// The hook runs last: if it throws, the proxy, the count and the log entry are already in
		// place.
		if (OnInit_)
			OnInit_ ();
	}

	void FakePlugin::SecondInit ()
	{
		++SecondInitCount_;
		if (Log_)
			*Log_ << Name_ + ":SecondInit";
		if (OnSecondInit_)
			OnSecondInit_ ();
	}

	QByteArray FakePlugin::GetUniqueID () const
	{
		return ID_;
	}

	QString FakePlugin::GetName () const
	{
		return Name_;
	}

	QString FakePlugin::GetInfo () const
	{
		return Info_;
	}

	QStringList FakePlugin::GetProvidedFeatures () const
	{
		return Provides_;
	}

	QStringList FakePlugin::GetRequiredFeatures () const
	{
		return Required_;
	}

	void FakePlugin::Release ()
	{
		++ReleaseCount_;
		// Gives up this plug-in's reference, so a released plug-in doesn't keep the proxy alive.
		Proxy_.reset ();
		if (Log_)
			*Log_ << Name_ + ":Release";
	}

	QIcon FakePlugin::GetIcon () const
	{
		return Icon_;
	}
}
