/*
 * Maps the item data roles to the names by which QML delegates read them.
 */
#include "unhidelistmodel.h"

namespace Velnor::Util
{
	UnhideListModel::UnhideListModel (QObject *parent)
	: RoleNamesMixin<QStandardItemModel> { parent }
	{
		RoleNames_ [ItemClass] = "itemClass";
		RoleNames_ [ItemName] = "itemName";
		RoleNames_ [ItemDescription] = "itemDescr";
		RoleNames_ [ItemIcon] = "itemIcon";
	}
}
