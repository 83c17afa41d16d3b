#pragma once

#include <QByteArrayList>
#include <QSet>
#include <QWidget>
#include <interfaces/ihavetabs.h>
#include <interfaces/iplugin2.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** A tab plug-in with the tab classes a test gives; it records the classes
	 * asked for and, with OpenTabs_ set, opens a FakeTab of each.
	 */
	class FakeTabsPlugin : public FakePlugin
						 , public IHaveTabs
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IHaveTabs)
	public:
		TabClasses_t Classes_;
		QByteArrayList Requested_;
		bool OpenTabs_ = false;

		explicit FakeTabsPlugin (const QByteArray& id, const QString& name,
				TabClasses_t classes = {}, QObject *parent = nullptr);

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		TabClassInfo FindClass (const QByteArray& tabClass) const;
	signals:
		void addNewTab (const QString& name, QWidget *tab);
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void statusBarChanged (QWidget *tab, const QString& text);
		void raiseTab (QWidget *tab);
	};

	/** A tab plug-in that is a sub-plug-in of the hosts expecting its classes.
	 */
	class FakeTabsSubPlugin : public FakeTabsPlugin
							, public IPlugin2
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IPlugin2)
	public:
		QSet<QByteArray> PluginClasses_;

		using FakeTabsPlugin::FakeTabsPlugin;

		QSet<QByteArray> GetPluginClasses () const override;
	};

	/** A tab page of a given class and owner, with tab menu actions.
	 */
	class FakeTab : public QWidget
				  , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)
	public:
		TabClassInfo Info_;
		QObject *Owner_;
		QList<QAction*> MenuActions_;
		int RemoveCalls_ = 0;

		FakeTab (const TabClassInfo& info, QObject *owner, QWidget *parent = nullptr);

		TabClassInfo GetTabClassInfo () const override;
		QObject* GetOwnerPlugin () const override;
		void Remove () override;
		QToolBar* GetToolBar () const override;
		QList<QAction*> GetTabMenuActions () const override;
	};

	TabClassInfo MakeTabClass (const QByteArray& tabClass, const QString& name,
			TabClassFeatures features = OpenOnRequest, quint16 priority = 0);
}
