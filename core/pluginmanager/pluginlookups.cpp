// The plug-in manager's answers to plug-ins and the core: lists and lookups.
#include "pluginmanager/pluginmanager.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include "shell/loadprogressreporter.h"
#include "pluginmanager/iplugincore.h"
#include "pluginmanager/plugintreebuilder.h"

namespace Velnor
{
	namespace
	{
		// Plug-ins that do not implement IPluginReady expect nothing, so the empty set lets
		// callers search it without a separate test.
		QSet<QByteArray> GetExpected (QObject *object)
		{
			if (const auto ready = qobject_cast<IPluginReady*> (object))
				return ready->GetExpectedPluginClasses ();
			return {};
		}
	}

	// Gives the ordered plug-ins sorted by name from a cache. Whoever changes the tree must clear
	// SortedValid_, as Init and FirstInitPlugins do, or take the object out of SortedPlugins_, as
	// ForgetObject does.
	QObjectList PluginManager::GetAllPlugins ()
	{
		if (!SortedValid_)
		{
			SortedValid_ = true;
			// Release drops the builder, after which the answer is an empty list.
			SortedPlugins_ = PluginTreeBuilder_ ? PluginTreeBuilder_->GetOrderedPlugins () : QObjectList {};
			// The sort is stable, so plug-ins of the same name stay in dependency order.
			std::stable_sort (SortedPlugins_.begin (), SortedPlugins_.end (),
					[] (QObject *left, QObject *right)
					{
						return qobject_cast<IInfo*> (left)->GetName () <
								qobject_cast<IInfo*> (right)->GetName ();
					});
		}
		return SortedPlugins_;
	}

	// Misses are cached too: an unknown ID is stored with null, and later calls return that
	// without searching again. Init empties the map once the real plug-ins are known.
	QObject* PluginManager::GetPluginByID (const QByteArray& id)
	{
		if (!PluginID2Object_.contains (id))
		{
			QObject *found = nullptr;
			for (const auto object : GetAllPlugins ())
				if (qobject_cast<IInfo*> (object)->GetUniqueID () == id)
				{
					found = object;
					break;
				}
			PluginID2Object_ [id] = found;
		}
		return PluginID2Object_.value (id);
	}

	QString PluginManager::GetPluginLibraryPath (const QObject *object) const
	{
		// An unloaded loader has no instance: null would match it.
		if (!object)
			return {};

		// Only the root objects of Loaders_ can match. The core, static and adapted objects get an
		// empty path, which TryFirstInit uses to tell them apart from plug-ins with a library of
		// their own.
		for (const auto& loader : Loaders_)
			if (loader->Instance () == object)
				return loader->GetFileName ();
		return {};
	}

	QObject* PluginManager::GetQObject ()
	{
		return this;
	}

	void PluginManager::OpenSettings (QObject *plugin)
	{
		Core_.OpenSettings (plugin);
	}

	ILoadProgressReporter_ptr PluginManager::CreateLoadProgressReporter ()
	{
		return std::make_shared<LoadProgressReporter> ();
	}

	// The result keeps the name order of GetAllPlugins.
	QObjectList PluginManager::GetPluginsExpecting (const QByteArray& pluginClass)
	{
		QObjectList result;
		for (const auto object : GetAllPlugins ())
			if (GetExpected (object).contains (pluginClass))
				result << object;
		return result;
	}

	QObjectList PluginManager::FindParentPlugins (const QSet<QByteArray>& pluginClasses)
	{
		QObjectList result;
		// A plug-in that expects two of the classes is found twice but listed once. The classes
		// come from a QSet, so the order between them is not fixed.
		for (const auto& pluginClass : pluginClasses)
			for (const auto object : GetPluginsExpecting (pluginClass))
				if (!result.contains (object))
					result << object;
		return result;
	}

	// The iterators point into Plugins_ itself, so they hold only until that list next changes,
	// for example through ForgetObject.
	QList<QObjectList::iterator> PluginManager::FindProviders (const QString& feature)
	{
		QList<QObjectList::iterator> result;
		// The try block is inside the loop: a plug-in that throws is logged and left out, and the
		// search goes on with the next one.
		for (auto it = Plugins_.begin (); it != Plugins_.end (); ++it)
			try
			{
				const auto info = qobject_cast<IInfo*> (*it);
				if (info && info->GetProvidedFeatures ().contains (feature))
					result << it;
			}
			catch (const std::exception& e)
			{
				qWarning () << "QList<QList<QObject*>::iterator> Velnor::PluginManager::FindProviders(const QString&)"
						<< "failed to get providers with"
						<< e.what ()
						<< *it;
			}
		return result;
	}

	// One class in common is enough. The iterators are bound to Plugins_ in the same way as those
	// of the overload for features.
	QList<QObjectList::iterator> PluginManager::FindProviders (const QSet<QByteArray>& pluginClasses)
	{
		QList<QObjectList::iterator> result;
		for (auto it = Plugins_.begin (); it != Plugins_.end (); ++it)
		{
			const auto plugin2 = qobject_cast<IPlugin2*> (*it);
			if (!plugin2)
				continue;

			const auto& classes = plugin2->GetPluginClasses ();
			if (const auto info = qobject_cast<IInfo*> (*it))
				qDebug () << VELNOR_FUNC_INFO << info->GetName () << classes;
			if (classes.intersects (pluginClasses))
				result << it;
		}
		return result;
	}

	QString PluginManager::Name (int position) const
	{
		// A position outside the list gives null, which the cast passes on, so the name is then
		// empty.
		const auto info = qobject_cast<IInfo*> (Plugins_.value (position));
		return info ? info->GetName () : QString {};
	}

	QString PluginManager::Info (int position) const
	{
		const auto info = qobject_cast<IInfo*> (Plugins_.value (position));
		return info ? info->GetInfo () : QString {};
	}

	int PluginManager::GetSize () const
	{
		return AvailableLoaders_.size ();
	}
}
