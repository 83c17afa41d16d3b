#pragma once

#include <QByteArray>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QAction;
class QObject;
class QToolBar;
class QWidget;

namespace Velnor
{
	enum TabClassFeature
	{
		NoTabFeatures = 0x0,

		/** Offered in the New-tab menu, eligible as the default new tab, cloneable.
		 */
		OpenOnRequest = 0x1,

		/** At most one tab of the class at a time.
		 */
		SingleInstance = 0x2,

		/** Opened once when the plug-in is first registered.
		 */
		AutoOpen = 0x4,

		TabFeatureBit3 = 0x8,

		/** The window's close-tab key goes to the tab while it is current.
		 */
		OverridesTabClose = 0x10
	};

	Q_DECLARE_FLAGS (TabClassFeatures, TabClassFeature)

	/** One tab class of a plug-in.
	 */
	struct TabClassInfo
	{
		QByteArray TabClass_;
		QString VisibleName_;
		QString Description_;
		QIcon Icon_;

		/** The default new tab prefers higher values.
		 */
		quint16 Priority_ = 0;

		TabClassFeatures Features_ = NoTabFeatures;
	};

	using TabClasses_t = QList<TabClassInfo>;

	/** A page shown in a tab.
	 */
	class ITabWidget
	{
	public:
		virtual ~ITabWidget () {}

		virtual TabClassInfo GetTabClassInfo () const = 0;

		/** The plug-in that made the tab.
		 */
		virtual QObject* GetOwnerPlugin () const = 0;

		/** The tab asks its owner to close it.
		 */
		virtual void Remove () = 0;

		/** The tab's tool bar, or null.
		 */
		virtual QToolBar* GetToolBar () const = 0;

		virtual QList<QAction*> GetTabMenuActions () const
		{
			return {};
		}

		/** Actions for the window's menus, by the keys "view" and "tools".
		 */
		virtual QMap<QString, QList<QAction*>> GetWindowMenus () const
		{
			return {};
		}

		virtual void HandleTabActivated ()
		{
		}

		virtual void HandleTabDeactivated ()
		{
		}
	};

	/** A plug-in with tab classes.
	 *
	 * The tab signals are Qt signals of the plug-in object:
	 * addNewTab (QString name, QWidget *tab), removeTab (QWidget*),
	 * changeTabName (QWidget*, QString), changeTabIcon (QWidget*, QIcon),
	 * statusBarChanged (QWidget*, QString) and raiseTab (QWidget*).
	 */
	class IHaveTabs
	{
	public:
		virtual ~IHaveTabs () {}

		virtual TabClasses_t GetTabClasses () const = 0;

		/** Opens a tab of the class, or brings an existing one to the front.
		 */
		virtual void TabOpenRequested (const QByteArray& tabClass) = 0;
	};
}

Q_DECLARE_OPERATORS_FOR_FLAGS (Velnor::TabClassFeatures)

Q_DECLARE_INTERFACE (Velnor::ITabWidget, VELNOR_IID_ITABWIDGET)
Q_DECLARE_INTERFACE (Velnor::IHaveTabs, VELNOR_IID_IHAVETABS)
