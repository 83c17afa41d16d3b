// The plug-in list model of the settings: one row per library found.
#include "pluginmanager/pluginmanager.h"
#include <QApplication>
#include <QPalette>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include "pluginmanager/dependants.h"
#include "pluginmanager/loadlist.h"

namespace Velnor
{
	// Goes straight to the load list for every row, without the question about dependants that
	// setData asks.
	void PluginManager::SetAllPlugins (Qt::CheckState state)
	{
		for (int row = 0; row < AvailableLoaders_.size (); ++row)
		{
			LoadList_->SetAllowed (AvailableLoaders_.at (row)->GetFileName (), state == Qt::Checked);

			const auto& idx = index (row, 0);
			emit dataChanged (idx, idx);
		}
	}

	// A row outside the list gives a null pointer, which the callers test for, as value ()
	// default-constructs what it cannot find.
	Loaders::IPluginLoader_ptr PluginManager::GetRowLoader (int row) const
	{
		return AvailableLoaders_.value (row);
	}

	QObject* PluginManager::GetRowInstance (const Loaders::IPluginLoader_ptr& loader) const
	{
		// A library that failed its checks may be loaded, but its object must
		// never be constructed from here.
		if (!loader || !loader->IsLoaded () || !Loaders_.contains (loader))
			return nullptr;
		// Membership in Loaders_ is what counts above: LoadPlugins and UnloadFailed take rejected
		// and failed loaders out of it, while their rows stay in AvailableLoaders_.
		return loader->Instance ();
	}

	QModelIndex PluginManager::index (int row, int column, const QModelIndex&) const
	{
		return createIndex (row, column);
	}

	QModelIndex PluginManager::parent (const QModelIndex&) const
	{
		return {};
	}

	int PluginManager::rowCount (const QModelIndex& parent) const
	{
		// The rows are under the invalid root index only; returning 0 for a valid parent keeps
		// views from looking for children of a row.
		return parent.isValid () ? 0 : AvailableLoaders_.size ();
	}

	int PluginManager::columnCount (const QModelIndex&) const
	{
		// The two headers plus one untitled column: for section 2 headerData finds no entry in
		// Headers_ and returns an invalid value.
		return Headers_.size () + 1;
	}

	QVariant PluginManager::headerData (int section, Qt::Orientation orientation, int role) const
	{
		if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
			return {};
		return Headers_.value (section);
	}

	Qt::ItemFlags PluginManager::flags (const QModelIndex& index) const
	{
		const Qt::ItemFlags common = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
		switch (index.column ())
		{
		case 0:
			return common | Qt::ItemIsUserCheckable;
		case 2:
		{
			// Column 2 is editable only while the row has a live object that implements
			// IHaveSettings, so a plug-in that takes no part offers nothing to open.
			const auto instance = GetRowInstance (GetRowLoader (index.row ()));
			if (qobject_cast<IHaveSettings*> (instance))
				return common | Qt::ItemIsEditable;
			return common;
		}
		default:
			return common;
		}
	}

	QVariant PluginManager::data (const QModelIndex& index, int role) const
	{
		if (index.row () < 0 || index.column () < 0 || !index.model () ||
				index.row () >= AvailableLoaders_.size ())
			return {};

		const auto& loader = AvailableLoaders_.at (index.row ());
		const auto instance = GetRowInstance (loader);
		// True when the plug-in's object takes part, which is narrower than its library being in
		// memory.
		const bool loaded = instance;
		const auto info = qobject_cast<IInfo*> (instance);

		// These three roles are answered alike for each column; the remaining ones depend on the
		// column below.
		switch (role)
		{
		case PluginObjectRole:
			return instance ? QVariant::fromValue<QObject*> (instance) : QVariant {};
		case PluginIDRole:
			return info ? QVariant { info->GetUniqueID () } : QVariant {};
		case PluginFilenameRole:
			return loader->GetFileName ();
		default:
			break;
		}

		const auto& file = loader->GetFileName ();
		const auto foreground = [loaded]
		{
			return QApplication::palette ().brush (loaded ? QPalette::Active : QPalette::Disabled,
					QPalette::WindowText);
		};

		switch (index.column ())
		{
		case 0:
			switch (role)
			{
			case Qt::DisplayRole:
				return LoadList_->GetName (file);
			case Qt::DecorationRole:
			{
				const auto& icon = info ? info->GetIcon () : QIcon {};
				return icon.isNull () ? DefaultPluginIcon_ : icon;
			}
			case Qt::ForegroundRole:
				return foreground ();
			case Qt::CheckStateRole:
				// The tick shows the stored choice, not the running state. The constructor reads
				// the choice through CreateLoaders, so a plug-in just unticked keeps its active
				// colour for the rest of the session.
				return LoadList_->IsAllowed (file) ? Qt::Checked : Qt::Unchecked;
			default:
				return {};
			}
		case 1:
			switch (role)
			{
			case Qt::DisplayRole:
				return LoadList_->GetInfo (file);
			case Qt::ForegroundRole:
				return foreground ();
			default:
				return {};
			}
		case 2:
			if (role == Qt::SizeHintRole)
				return QSize { 32, 32 };
			return {};
		default:
			return {};
		}
	}

	// Changes the stored choice only; nothing is loaded or unloaded here. Returning false leaves
	// the load list as it was, which covers a refusal by the user.
	bool PluginManager::setData (const QModelIndex& index, const QVariant& value, int role)
	{
		if (index.column () != 0 || role != Qt::CheckStateRole)
			return false;

		const auto loader = GetRowLoader (index.row ());
		if (!loader)
			return false;

		const bool enable = value.toInt () != Qt::Unchecked;

		// Only a loader that takes part can have running dependants. Enabling a plug-in, or
		// disabling one that is not running, asks nothing.
		if (!enable && Loaders_.contains (loader))
		{
			const auto& dependants = Dependants::Find (Plugins_, loader->Instance ());
			if (!Dependants::ConfirmDisabling (dependants))
				return false;

			for (const auto dependant : dependants)
			{
				const auto depLoader = Obj2Loader_.value (dependant);
				// Obj2Loader_ holds root objects only, so the core, static plug-ins and objects
				// from an adaptor have no entry, and no path that could be disabled.
				if (!depLoader)
					continue;

				LoadList_->SetAllowed (depLoader->GetFileName (), false);

				const auto& depIndex = this->index (AvailableLoaders_.indexOf (depLoader), 0);
				emit dataChanged (depIndex, depIndex);
			}
		}

		LoadList_->SetAllowed (loader->GetFileName (), enable);

		emit dataChanged (index, index);
		return true;
	}
}
