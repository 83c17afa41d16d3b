/*
 * Declares the object through which the host lists, opens and recovers timeline tabs and gets the
 * settings dialog. Calls come in through the interfaces, and results go out as signals that carry
 * the page widget. Init has to come first, because opening and recovering read the classes and
 * openers it fills in.
 */
#pragma once

#include <functional>
#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/iplugin2.h>
#include <interfaces/irecoverabletab.h>
#include "feedmode.h"
#include "twitterinterface.h"

namespace Velnor::Tolvek::Kestrun
{
	class TwitterPage;

	/** The microblog client: its four timeline tab classes, its settings page
	 * and the pages it opens, also from their recover data.
	 */
	class Plugin : public QObject
				 , public IInfo
				 , public IHaveTabs
				 , public IHaveSettings
				 , public IHaveRecoverableTabs
				 , public IPlugin2
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Kestrun")
		Q_INTERFACES (Velnor::IInfo
				Velnor::IHaveTabs
				Velnor::IHaveSettings
				Velnor::IHaveRecoverableTabs
				Velnor::IPlugin2)

		using Opener_f = std::function<void (const TabClassInfo&)>;
		/* Pairs a class with the function that opens it without parameters; an empty function
		   means the class needs parameters. The order here is the order in which GetTabClasses
		   reports. */
		QList<QPair<TabClassInfo, Opener_f>> TabClasses_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
	public:
		/* These four are filled by Init. Until then their ids are empty, which RecoverTabs treats
		   as no match. */
		TabClassInfo HomeTC_;
		TabClassInfo UserTC_;
		TabClassInfo SearchTC_;
		TabClassInfo FavoriteTC_;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		void RecoverTabs (const QList<TabRecoverInfo>& infos) override;
		bool HasMatchingTab (const QByteArray& data) const;

		/** Opens a timeline page of the class; an empty title opens nothing.
		 */
		void OpenTimeline (const TabClassInfo& tc, const QString& title,
				FeedMode mode, const KQOAuthParameters& params);
	private:
		/* Relays the page's removeTab, then emits addNewTab, changeTabIcon and raiseTab in that
		   order. The tab is named after its class. */
		void AddTab (TwitterPage *page, const TabClassInfo& tc);
	signals:
		void addNewTab (const QString& name, QWidget *tab);
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void changeTooltip (QWidget *tab, QWidget *tooltip);
		void statusBarChanged (QWidget *tab, const QString& text);
		void raiseTab (QWidget *tab);
	};
}
