#pragma once

#include <memory>
#include <QHash>
#include <QList>
#include <QString>

namespace Velnor::Util::XDG
{
	enum class Type
	{
		Other,
		Application,
		URL,
		Directory
	};

	class Item;
	using Item_ptr = std::shared_ptr<Item>;

	/** Category name to the items of that category, in scan order.
	 */
	using Cat2Items_t = QHash<QString, QList<Item_ptr>>;
}
