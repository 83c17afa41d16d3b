#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** A plug-in for the plug-in tree: it offers and needs features, can be
	 * a sub-plug-in of the classes in Classes_ and hosts the sub-plug-ins of
	 * the classes in Expects_.
	 *
	 * Its name and object name are its ID. The sub-plug-ins handed to it
	 * are kept in Added_, in order.
	 */
	class FakeHostPlugin : public FakePlugin
						 , public IPlugin2
						 , public IPluginReady
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IPlugin2 Velnor::IPluginReady)
	public:
		QSet<QByteArray> Classes_;
		QSet<QByteArray> Expects_;
		QObjectList Added_;

		explicit FakeHostPlugin (const QByteArray& id,
				const QStringList& provides = {},
				const QStringList& required = {},
				QObject *parent = nullptr);

		QSet<QByteArray> GetPluginClasses () const override;
		QSet<QByteArray> GetExpectedPluginClasses () const override;
		void AddPlugin (QObject *plugin) override;
	};
}
