#pragma once

#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ientityhandler.h>

namespace Velnor::Dravik
{
	/** The to-do manager: its tab class, its settings page and the tasks
	 * that other components send as "x-velnor/todo-item" entities.
	 */
	class Plugin : public QObject
				 , public IInfo
				 , public IHaveTabs
				 , public IHaveSettings
				 , public IEntityHandler
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Dravik")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveTabs Velnor::IHaveSettings Velnor::IEntityHandler)

		TabClassInfo TabClassInfo_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		HandleTestResult CouldHandle (const Entity& entity) const override;

		/** The tags manager's std::runtime_error for a name held by two
		 * tags goes to the caller; no task is added then.
		 */
		void Handle (Entity entity) override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;
	signals:
		void addNewTab (const QString& name, QWidget *tab);
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void statusBarChanged (QWidget *tab, const QString& text);
		void raiseTab (QWidget *tab);

		void gotEntity (const Velnor::Entity& entity) override;
	};
}
