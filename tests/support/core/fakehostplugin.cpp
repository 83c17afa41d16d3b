/*
 * Builds a plug-in whose name, object name and info text all derive from one ID; the class queries
 * read the public sets at call time.
 */
#include "fakehostplugin.h"

namespace Velnor::TestSupport
{
	FakeHostPlugin::FakeHostPlugin (const QByteArray& id,
			const QStringList& provides, const QStringList& required, QObject *parent)
	: FakePlugin { id, QString::fromUtf8 (id), parent }
	{
		const auto& name = QString::fromUtf8 (id);
		setObjectName (name);
		SetInfo ("Info of " + name);
		SetFeatures (provides, required);
	}

	QSet<QByteArray> FakeHostPlugin::GetPluginClasses () const
	{
		return Classes_;
	}

	QSet<QByteArray> FakeHostPlugin::GetExpectedPluginClasses () const
	{
		return Expects_;
	}

	void FakeHostPlugin::AddPlugin (QObject *plugin)
	{
		// Classes aren't checked, and a plug-in added twice is listed twice.
		Added_ << plugin;
	}
}
