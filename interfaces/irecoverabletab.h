#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	using DynPropertiesList_t = QList<QPair<QByteArray, QVariant>>;

	/** What a tab's owner needs to open the tab again.
	 */
	struct TabRecoverInfo
	{
		/** The tab's own opaque state.
		 */
		QByteArray Data_;
		/** The page's dynamic properties named "SessionData/...".
		 */
		DynPropertiesList_t Properties_;
	};

	/** A tab page whose state its owner can rebuild the tab from.
	 */
	class IRecoverableTab
	{
	public:
		virtual ~IRecoverableTab () {}

		virtual QByteArray GetTabRecoverData () const = 0;
	};

	/** A tab plug-in that opens tabs again from their recover data.
	 */
	class IHaveRecoverableTabs
	{
	public:
		virtual ~IHaveRecoverableTabs () {}

		/** Opens one tab per record through the usual new-tab signal.
		 */
		virtual void RecoverTabs (const QList<TabRecoverInfo>& infos) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IRecoverableTab, VELNOR_IID_IRECOVERABLETAB)
Q_DECLARE_INTERFACE (Velnor::IHaveRecoverableTabs, VELNOR_IID_IHAVERECOVERABLETABS)
