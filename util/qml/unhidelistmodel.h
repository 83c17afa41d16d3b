#pragma once

#include <QStandardItemModel>
#include "rolenamesmixin.h"
#include "qmlconfig.h"

namespace Velnor::Util
{
	/** The hidden items an unhide list offers, with the QML role names
	 * "itemClass", "itemName", "itemDescr" and "itemIcon".
	 */
	class UTIL_QML_API UnhideListModel : public RoleNamesMixin<QStandardItemModel>
	{
	public:
		enum Roles
		{
			ItemClass = Qt::UserRole + 1,
			ItemName,
			ItemDescription,
			ItemIcon
		};

		explicit UnhideListModel (QObject *parent);
	};
}
