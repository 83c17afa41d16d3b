#pragma once

#include <QWidget>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QVBoxLayout;

namespace Velnor
{
	/** The settings dashboard tab: one entry per plug-in with a settings
	 * page, and the page of the plug-in chosen.
	 */
	class SettingsTab : public QWidget
					  , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)

		const ICoreProxy_ptr Proxy_;
		QObject * const Owner_;

		QStackedWidget *Stack_;
		QListWidget *Entries_;
		QLabel *Title_;
		QVBoxLayout *PageLayout_;

		QObject *Shown_ = nullptr;
		XmlSettingsDialog_ptr ShownDialog_;
	public:
		/** The proxy gives the plug-ins; owner is the plug-in the tab belongs to.
		 */
		SettingsTab (ICoreProxy_ptr proxy, QObject *owner, QWidget *parent = nullptr);
		~SettingsTab () override;

		TabClassInfo GetTabClassInfo () const override;
		QObject* GetOwnerPlugin () const override;
		void Remove () override;
		QToolBar* GetToolBar () const override;

		/** Lists every plug-in that has a settings page.
		 */
		void Initialize ();

		QObject* GetShownPlugin () const;
		QStringList GetEntries () const;
	private:
		void DetachShown ();
	public slots:
		void showSettingsFor (QObject *plugin);
	private slots:
		void handleEntryActivated (QListWidgetItem *item);
	signals:
		void remove (QWidget *tab);
	};
}
