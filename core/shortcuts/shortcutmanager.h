#pragma once

#include <QWidget>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ishortcutproxy.h>
#include <interfaces/ihaveshortcuts.h>

class QLineEdit;
class QModelIndex;
class QSettings;
class QShowEvent;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace Velnor
{
	class SMFilterProxyModel;

	/** The shortcut settings page: one row per IHaveShortcuts plug-in with
	 * its actions below it. Edits are applied by accept () and dropped by
	 * reject (); applied sequences are stored in the "Shortcuts" group.
	 *
	 * It also answers the user's sequences to the plug-ins (IShortcutProxy).
	 */
	class ShortcutManager : public QWidget
						  , public IShortcutProxy
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IShortcutProxy)

		const ICoreProxy_ptr Proxy_;

		QLineEdit *FilterLine_;
		QTreeView *Tree_;
		QStandardItemModel * const ShortcutsModel_;
		SMFilterProxyModel * const FilterModel_;
		bool NameColumnFitPending_ = false;
	public:
		enum Roles
		{
			PluginObjectRole = Qt::UserRole + 1,
			ActionIdRole,
			SequencesRole,
			SavedSequencesRole
		};

		explicit ShortcutManager (ICoreProxy_ptr proxy, QWidget *parent = nullptr);

		/** Adds a plug-in by its IInfo identity.
		 */
		void AddObject (QObject *object);
		void AddObject (QObject *object, const QString& name, const QString& info, const QIcon& icon);

		bool HasObject (QObject *object) const override;
		QKeySequences_t GetShortcuts (QObject *object, const QString& id) override;

		QAbstractItemModel* GetModel () const;
	private:
		QStandardItem* FindPluginItem (QObject *object) const;
		QStandardItem* FindActionItem (QStandardItem *pluginItem, const QString& id) const;
		QStandardItem* AppendActionRow (QStandardItem *pluginItem, QSettings& settings,
				const QString& id, const ActionInfo& info);
		QStandardItem* AddLateAction (QStandardItem *pluginItem, QObject *object, const QString& id);
		void SetSequences (QStandardItem *actionItem, const QKeySequences_t& sequences);
	protected:
		void showEvent (QShowEvent *event) override;
	public slots:
		virtual void accept ();
		virtual void reject ();
	private slots:
		void on_Tree__activated (const QModelIndex& index);
	};
}
